#pragma once

#include <cstdint>

// The RC4 stream cipher with a key of any length, for the files that are stored under it.
namespace base::RC4 {

struct State {
  uint8_t permutation[256];
  uint8_t x;
  uint8_t y;
};

// The key has at least one byte.
void Init(State* state, const unsigned char* key, int key_length);

// Enciphers or deciphers in place. The key stream runs on from call to call.
void Crypt(State* state, unsigned char* buffer, int length);

}  // namespace base::RC4
