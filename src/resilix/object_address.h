// The addresses of the object storage. Buckets, keys and contexts come from servers, so they are
// escaped wherever they become part of a URL.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace base::core {
class Property;
}

namespace qz_resilix {

inline constexpr char kUploadTokenHeader[] = "x-vlt-token";

// The permission to upload one file, and its place in the storage.
struct UploadTicket {
  static UploadTicket FromToken(const base::core::Property& token);

  // False when the bucket or the key is missing, or would lead out of its place in a URL's path.
  bool IsUsable() const;

  std::string bucket;
  std::string object;
  std::string token;
  uint32_t survival_time = 0;  // Seconds; 0 for ever.
  std::string url;             // Where the file will be, if the server has said.
};

// Percent-encodes all but letters, digits, "-._~" and the bytes of `keep`.
std::string EscapeUrlPart(std::string_view text, std::string_view keep = {});

// `address` with a scheme. With `https` that is never "http".
std::string WithScheme(std::string_view address, bool https);

// Appends to the URL's query, or begins one.
std::string WithQuery(std::string_view url, std::string_view query);

// Where the blocks go. `server` is a scheme and a host.
std::string BlockUploadUrl(std::string_view server, const UploadTicket& ticket);

// Where to ask how much of an interrupted upload has arrived.
std::string UploadContextUrl(std::string_view server, const UploadTicket& ticket,
                             std::string_view context);

// "x-vlt-token" and, unless `host` is empty, "Host".
std::map<std::string, std::string> UploadHeaders(const UploadTicket& ticket,
                                                 const std::string& host);

// `pattern` with the ticket's "{bucket}" and "{object}".
std::string FillObjectPattern(std::string pattern, const UploadTicket& ticket);

// The pattern, without a scheme, of files in the deployment's own storage.
std::string DefaultDownloadPattern();

// The address of the uploaded file, with its time of creation and of survival. `pattern` serves
// when the ticket has no address.
std::string UploadedFileUrl(const UploadTicket& ticket, const std::string& pattern, bool https);

}  // namespace qz_resilix
