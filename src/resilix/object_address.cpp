/*
 * Builds the URLs and headers with which files go to the object storage and are fetched from it.
 * FillObjectPattern puts a ticket's escaped bucket and key into a pattern; the two upload
 * addresses reach it through ObjectUrl, and UploadedFileUrl calls it when the ticket brings no
 * address. Nothing here refuses a bad ticket while building, so IsUsable has to be asked first.
 */
#include "resilix/object_address.h"

#include <algorithm>

#include "core_basics/vlt_token_records.h"
#include "extension/deployment.h"
#include "extension/strings/string_util.h"
#include "extension/thread/thread_manager.h"

namespace qz_resilix {
namespace {

constexpr std::string_view kHttp = "http://";
constexpr std::string_view kHttps = "https://";

bool IsUnreserved(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         std::string_view("-._~").find(c) != std::string_view::npos;
}

// Dots are unreserved and pass EscapeUrlPart unchanged, so escaping cannot disarm these two;
// IsUsable has to reject them.
bool IsDotSegment(const std::string& segment) { return segment == "." || segment == ".."; }

std::string ObjectUrl(std::string_view server, const UploadTicket& ticket) {
  while (server.ends_with('/')) server.remove_suffix(1);
  return std::string(server) + FillObjectPattern("/{bucket}/{object}", ticket);
}

}  // namespace

UploadTicket UploadTicket::FromToken(const base::core::Property& token) {
  namespace tag = base::core::vlt_token_tag;
  return {.bucket = token.get_string(tag::kBucket),
          .object = token.get_string(tag::kObject),
          .token = token.get_string(tag::kToken),
          .survival_time = static_cast<uint32_t>(token.get_uint64(tag::kSurvivalTime)),
          .url = token.get_string(tag::kUrl)};
}

// The key is checked folder by folder, so "a/../b" is refused while "a..b" passes. The bucket is
// checked whole, because a slash in it will be escaped to "%2F" and cannot start a new segment.
bool UploadTicket::IsUsable() const {
  return !bucket.empty() && !object.empty() && !IsDotSegment(bucket) &&
         std::ranges::none_of(kbase::StringTokenize(object, "/"), IsDotSegment);
}

std::string EscapeUrlPart(std::string_view text, std::string_view keep) {
  std::string escaped;
  for (const char c : text) {
    if (IsUnreserved(c) || keep.find(c) != keep.npos) {
      escaped += c;
    } else {
      // Without the cast a byte from 0x80 up could be sign-extended: 0xE9 has to give "%E9", not
      // "%FFFFFFE9".
      escaped += kbase::StringPrintf("%%%02X", static_cast<unsigned char>(c));
    }
  }
  return escaped;
}

std::string WithScheme(std::string_view address, bool https) {
  if (address.starts_with(kHttps)) return std::string(address);
  if (address.starts_with(kHttp)) address.remove_prefix(kHttp.size());
  return std::string(https ? kHttps : kHttp).append(address);
}

std::string WithQuery(std::string_view url, std::string_view query) {
  // The query has to stand before the fragment: "u?a=1#f" with "b=2" gives "u?a=1&b=2#f". A '?'
  // inside the fragment does not count as a query.
  const size_t fragment = std::min(url.find('#'), url.size());
  std::string result(url.substr(0, fragment));
  result += result.find('?') == result.npos ? '?' : '&';
  return result.append(query).append(url.substr(fragment));
}

std::string BlockUploadUrl(std::string_view server, const UploadTicket& ticket) {
  return ObjectUrl(server, ticket) + "?version=1.0";
}

std::string UploadContextUrl(std::string_view server, const UploadTicket& ticket,
                             std::string_view context) {
  return ObjectUrl(server, ticket) + "?uploadContext&context=" + EscapeUrlPart(context) +
         "&version=1.0";
}

std::map<std::string, std::string> UploadHeaders(const UploadTicket& ticket,
                                                 const std::string& host) {
  std::map<std::string, std::string> headers{{kUploadTokenHeader, ticket.token}};
  if (!host.empty()) headers["Host"] = host;
  return headers;
}

std::string FillObjectPattern(std::string pattern, const UploadTicket& ticket) {
  // Braces in the bucket are escaped, so the second replacement cannot hit text that the first one
  // put in.
  kbase::StringReplaceAll("{bucket}", EscapeUrlPart(ticket.bucket), pattern);
  // A key may name folders within its bucket.
  kbase::StringReplaceAll("{object}", EscapeUrlPart(ticket.object, "/"), pattern);
  return pattern;
}

std::string DefaultDownloadPattern() {
  return kbase::GetDeploymentSettings()->download_domain + "/{bucket}/{object}";
}

std::string UploadedFileUrl(const UploadTicket& ticket, const std::string& pattern, bool https) {
  std::string query = "createTime=" + std::to_string(kbase::GetCurrentTimeMs() / 1000);
  if (ticket.survival_time != 0) query += "&survivalTime=" + std::to_string(ticket.survival_time);
  // An address from the server is used as it is; `pattern` and `https` have no effect on it.
  return WithQuery(
      ticket.url.empty() ? WithScheme(FillObjectPattern(pattern, ticket), https) : ticket.url,
      query);
}

}  // namespace qz_resilix
