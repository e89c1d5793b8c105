#include "base/rc4.h"

#include <iterator>
#include <numeric>
#include <utility>

namespace base::RC4 {

void Init(State* state, const unsigned char* key, int key_length) {
  auto& entries = state->permutation;
  std::iota(std::begin(entries), std::end(entries), uint8_t{0});
  state->x = state->y = 0;
  if (key_length <= 0) return;
  uint8_t j = 0;
  for (int i = 0; i < std::ssize(entries); ++i) {
    j = static_cast<uint8_t>(j + key[i % key_length] + entries[i]);
    std::swap(entries[i], entries[j]);
  }
}

void Crypt(State* state, unsigned char* buffer, int length) {
  auto& [entries, x, y] = *state;
  for (int i = 0; i < length; ++i) {
    y = static_cast<uint8_t>(y + entries[++x]);
    std::swap(entries[x], entries[y]);
    buffer[i] ^= entries[static_cast<uint8_t>(entries[x] + entries[y])];
  }
}

}  // namespace base::RC4
