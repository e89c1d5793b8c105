#pragma once

#include <cstdint>
#include <cstring>

#include "kiv/kstd/string.h"

namespace kstd {

// Both sides of the interface probe the same tables, so the hash is part of the interface.
template <typename Key>
struct hash;

template <typename Key>
struct equal_to;

// 64-bit FNV-1a of the characters up to the first NUL; 0 for the empty string.
template <>
struct hash<string> {
  uint64_t operator()(const string& key) const noexcept {
    constexpr uint64_t kOffsetBasis = 0xcbf29ce484222325;
    constexpr uint64_t kPrime = 0x100000001b3;
    if (key.empty()) return 0;
    uint64_t result = kOffsetBasis;
    for (const char* c = key.c_str(); *c; ++c) {
      result = (result ^ static_cast<uint8_t>(*c)) * kPrime;
    }
    return result;
  }
};

// A key without a buffer equals only another such key. The empty key is stored without one, so it
// is found by string(""), which has none either, but not by a default-constructed string.
template <>
struct equal_to<string> {
  bool operator()(const string& a, const string& b) const noexcept {
    if (!a.data() || !b.data()) return a.data() == b.data();
    return a.length() == b.length() && std::strcmp(a.data(), b.data()) == 0;
  }
};

}  // namespace kstd
