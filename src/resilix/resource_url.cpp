/*
 * Works out the address from which to fetch a file, its thumbnail or its cover. ResourceUrl picks
 * the query for the kind and fills in its placeholders, while Accelerated moves the address to the
 * accelerated server if the file's host is a listed one and otherwise returns it unchanged. The
 * file itself gets no extra query.
 */
#include "resilix/resource_url.h"

#include <algorithm>
#include <string_view>

#include "extension/strings/string_util.h"
#include "resilix/object_address.h"

namespace qz_resilix {
namespace {

// Removes the text before the first of `stops` from the front of `text`.
std::string_view TakeBefore(std::string_view& text, std::string_view stops) {
  // When no stop is found, everything is taken and `text` ends up empty.
  const std::string_view taken = text.substr(0, text.find_first_of(stops));
  text.remove_prefix(taken.size());
  return taken;
}

// `url`, or the same file's address on the accelerated server.
std::string Accelerated(const FCSInitSettings& settings, const std::string& url) {
  constexpr std::string_view kAfterScheme = "://";
  const size_t scheme_end = url.find(kAfterScheme);
  if (settings.accelerate_address.empty() || scheme_end == url.npos) return url;

  std::string_view rest = std::string_view(url).substr(scheme_end + kAfterScheme.size());
  const std::string_view host = TakeBefore(rest, "/?#");
  const std::string_view path = TakeBefore(rest, "?#");
  // Searched from 1 to skip the leading slash. In the example it finds 2, so the bucket is "b" and
  // the object "d/k"; a path like "/b" has no object and is left alone.
  const size_t bucket_end = path.find('/', 1);
  const auto& hosts = settings.accelerate_hosts;
  if (bucket_end == path.npos || std::ranges::find(hosts, host) == hosts.end()) return url;

  // Both are escaped already.
  const std::string_view bucket = path.substr(1, bucket_end - 1);
  const std::string_view object = path.substr(bucket_end + 1);
  // The bucket may become part of the host's name, which a stranger's address must not choose.
  if (EscapeUrlPart(bucket) != bucket) return url;

  std::string address = WithScheme(settings.accelerate_address, settings.use_https);
  kbase::StringReplaceAll("{bucket}", bucket, address);
  if (kbase::StringReplaceAll("{object}", object, address) == 0) {
    if (address.ends_with('/')) address.pop_back();
    address += path;
  }
  // The file's own query and fragment are kept.
  return address.append(rest);
}

std::string QueryOf(std::string_view pattern, std::string_view usual_query) {
  // A template may be a whole address or lack a query: what follows the last '?' is used, and
  // without a '?' the usual query.
  const size_t mark = pattern.rfind('?');
  return std::string(mark == pattern.npos ? usual_query : pattern.substr(mark + 1));
}

}  // namespace

std::string ResourceUrl(const FCSInitSettings& settings, const std::string& url,
                        FCSResourceKind kind, FCSSize size) {
  std::string query;
  if (kind == FCSResourceKind::kImageThumbnail) {
    query = QueryOf(settings.image_thumbnail_template, kImageThumbnailQuery);
  } else if (kind == FCSResourceKind::kVideoCover) {
    query = QueryOf(settings.video_cover_template, kVideoCoverQuery);
  } else {
    return Accelerated(settings, url);
  }
  // A placeholder that the query lacks is simply not replaced. For a size of 200 by 100,
  // "w={x}&h={y}" gives "w=200&h=100".
  kbase::StringReplaceAll("{x}", std::to_string(size.width), query);
  kbase::StringReplaceAll("{y}", std::to_string(size.height), query);
  kbase::StringReplaceAll("{offset}", "0", query);
  kbase::StringReplaceAll("{type}", settings.video_cover_type, query);
  return WithQuery(Accelerated(settings, url), query);
}

}  // namespace qz_resilix
