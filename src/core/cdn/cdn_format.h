// What content delivery has in common on both interface lines. Any thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace base::core {

// The tags of the service's content-delivery information.
namespace cdn_tag {
enum : uint32_t {
  kEnabled = 1,
  kUrls = 2,
  kTimestamp = 3,
  kPollingInterval = 4,
  kDecryptType = 5,
  kDecryptKey = 6,
  kPollingTimeout = 7,
};
}  // namespace cdn_tag

// The address of the time slot in which `server_time_ms` lies: every "#time" becomes that time,
// rounded down to a multiple of `slot_ms`, which is not 0.
std::string MakeCdnUrl(std::string url_template, uint64_t server_time_ms, uint64_t slot_ms);

// The key's bytes; none when the text is not Base64.
std::string DecodeCdnKey(std::string_view base64_key);

// The plain text of a reply's data, which is AES-128-ECB with PKCS #7 padding, in Base64. Empty
// when it cannot be deciphered.
std::string DecipherCdnData(std::string_view data, std::string_view key);

}  // namespace base::core
