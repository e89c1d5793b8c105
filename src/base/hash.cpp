#include "base/hash.h"

#include <bit>
#include <string>

namespace base {
namespace {

constexpr size_t kSha1BlockSize = 64;
using Sha1State = std::array<uint32_t, 5>;

uint32_t LittleEndian16(const char* bytes) {
  return static_cast<uint8_t>(bytes[0]) | static_cast<uint8_t>(bytes[1]) << 8;
}

uint32_t SignExtended(char byte) { return static_cast<uint32_t>(static_cast<int8_t>(byte)); }

// FIPS 180-1, section 7.
void Sha1Block(const char* block, Sha1State& state) {
  std::array<uint32_t, 80> words{};
  for (size_t i = 0; i < kSha1BlockSize; ++i)
    words[i / 4] = words[i / 4] << 8 | static_cast<uint8_t>(block[i]);
  for (size_t t = 16; t < words.size(); ++t) {
    words[t] = std::rotl(words[t - 3] ^ words[t - 8] ^ words[t - 14] ^ words[t - 16], 1);
  }

  constexpr uint32_t kRoundConstants[] = {0x5A827999, 0x6ED9EBA1, 0x8F1BBCDC, 0xCA62C1D6};
  Sha1State work = state;
  for (size_t t = 0; t < words.size(); ++t) {
    const auto [a, b, c, d, e] = work;
    const uint32_t mixes[] = {(b & c) | (~b & d), b ^ c ^ d, (b & c) | (b & d) | (c & d),
                              b ^ c ^ d};
    const size_t round = t / 20;
    work = {std::rotl(a, 5) + mixes[round] + e + words[t] + kRoundConstants[round], a,
            std::rotl(b, 30), c, d};
  }
  for (size_t i = 0; i < state.size(); ++i) state[i] += work[i];
}

}  // namespace

uint32_t SuperFastHash(const char* data, int length) {
  if (!data || length <= 0) return 0;
  auto hash = static_cast<uint32_t>(length);
  for (; length >= 4; data += 4, length -= 4) {
    hash += LittleEndian16(data);
    hash ^= hash << 16 ^ LittleEndian16(data + 2) << 11;
    hash += hash >> 11;
  }

  if (length == 3) {
    hash += LittleEndian16(data);
    hash ^= hash << 16 ^ SignExtended(data[2]) << 18;
    hash += hash >> 11;
  } else if (length == 2) {
    hash += LittleEndian16(data);
    hash ^= hash << 11;
    hash += hash >> 17;
  } else if (length == 1) {
    hash += SignExtended(data[0]);
    hash ^= hash << 10;
    hash += hash >> 1;
  }

  constexpr int kAvalanche[][2] = {{3, 5}, {4, 17}, {25, 6}};
  for (const auto& [left, right] : kAvalanche) {
    hash ^= hash << left;
    hash += hash >> right;
  }
  return hash;
}

std::array<uint8_t, 20> SHA1Hash(StringPiece data) {
  const uint64_t bit_count = uint64_t{data.size()} * 8;
  std::string padded(data);
  padded += '\x80';
  while ((padded.size() + sizeof bit_count) % kSha1BlockSize != 0) padded += '\0';
  for (int shift = 56; shift >= 0; shift -= 8) padded += static_cast<char>(bit_count >> shift);

  Sha1State state = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0};
  for (size_t offset = 0; offset < padded.size(); offset += kSha1BlockSize)
    Sha1Block(&padded[offset], state);

  std::array<uint8_t, 20> digest{};
  for (size_t i = 0; i < digest.size(); ++i)
    digest[i] = static_cast<uint8_t>(state[i / 4] >> (24 - i % 4 * 8));
  return digest;
}

uint64_t HashMetricName(StringPiece name) {
  const auto digest = SHA1Hash(name);
  uint64_t hash = 0;
  for (size_t i = 0; i < sizeof hash; ++i) hash |= uint64_t{digest[i]} << (8 * i);
  return hash;
}

}  // namespace base
