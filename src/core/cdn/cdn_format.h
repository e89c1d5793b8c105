// What the content-delivery addresses and replies of both interface lines have in common.
// Any thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace base::core {

// The address of the time slot in which `server_time_ms` lies: every "#time" becomes that time,
// rounded down to a multiple of `slot_ms`, which is not 0.
std::string MakeCdnUrl(std::string url_template, uint64_t server_time_ms, uint64_t slot_ms);

// The key's bytes; none when the text is not Base64.
std::string DecodeCdnKey(std::string_view base64_key);

// The plain text of a reply's data, which is AES-128-ECB with PKCS #7 padding, in Base64. Empty
// when it cannot be deciphered.
std::string DecipherCdnData(std::string_view data, std::string_view key);

}  // namespace base::core
