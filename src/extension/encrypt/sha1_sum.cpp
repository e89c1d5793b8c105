/*
 * Turns GetStringSha1 into a call that fills a fixed array and answers a status.
 */
#include "extension/encrypt/sha1_sum.h"

#include "extension/encrypt/digest.h"

namespace base {

int SHA1Sum(const void* data, uint32_t length, char (&out)[kSHA1TextSize]) {
  constexpr size_t kDigits = kSHA1TextSize - 1;
  out[kDigits] = '\0';
  if (!data && length > 0) return 1;
  const std::string digest = kbase::GetStringSha1({static_cast<const char*>(data), length});
  // A failed digest is empty, so 0 digits are copied instead of 40.
  return digest.copy(out, kDigits) == kDigits ? 0 : 1;
}

}  // namespace base
