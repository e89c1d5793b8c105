#include "base/guid.h"

#include <cstdint>

#include "base/rand_util.h"

namespace base {

std::string GenerateGUID() {
  constexpr char kDigits[] = "0123456789ABCDEF";
  // An x is any digit, and the y one of 8, 9, A and B.
  std::string text = "xxxxxxxx-xxxx-4xxx-yxxx-xxxxxxxxxxxx";
  uint8_t random[16];
  RandBytes(random, sizeof random);
  size_t used = 0;
  for (char& c : text) {
    if (c != 'x' && c != 'y') continue;
    const int nibble = (random[used / 2] >> (used % 2 * 4)) & 0xF;
    c = kDigits[c == 'x' ? nibble : 8 + nibble % 4];
    ++used;
  }
  return text;
}

}  // namespace base
