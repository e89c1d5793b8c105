/*
 * Builds the time-slot addresses of content delivery and decodes its keys and data.
 */
#include "core/cdn/cdn_format.h"

#include "base/base64.h"
#include "extension/encrypt/encrypt.h"
#include "extension/strings/string_util.h"

namespace base::core {

std::string MakeCdnUrl(std::string url_template, uint64_t server_time_ms, uint64_t slot_ms) {
  // With slots of 5000 ms, a time of 12345 leaves a remainder of 2345 and gives 10000.
  kbase::StringReplaceAll("#time", std::to_string(server_time_ms - server_time_ms % slot_ms),
                          url_template);
  return url_template;
}

std::string DecodeCdnKey(std::string_view base64_key) {
  std::string key;
  return Base64Decode(base64_key, &key) ? key : std::string();
}

std::string DecipherCdnData(std::string_view data, std::string_view key) {
  kbase::Encrypt_Impl cipher;
  std::string text;
  const bool deciphered = Base64Decode(data, &text) &&
                          cipher.SetMethod(kbase::encrypt_method::kAes128Ecb) &&
                          cipher.SetDecryptKey(key) && cipher.Decrypt(&text);
  // A failure after the Base64 step can leave undeciphered bytes in the text, which callers must
  // not get.
  if (!deciphered) text.clear();
  return text;
}

}  // namespace base::core
