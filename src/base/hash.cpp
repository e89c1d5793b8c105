#include "base/hash.h"

#include <bit>
#include <cmath>
#include <string>

namespace base {
namespace {

constexpr size_t kBlockSize = 64;
using Md5State = std::array<uint32_t, 4>;
using Sha1State = std::array<uint32_t, 5>;

uint32_t LittleEndian16(const char* bytes) {
  return static_cast<uint8_t>(bytes[0]) | static_cast<uint8_t>(bytes[1]) << 8;
}

uint32_t SignExtended(char byte) { return static_cast<uint32_t>(static_cast<int8_t>(byte)); }

// FIPS 180-1, section 7.
void Sha1Block(const char* block, Sha1State& state) {
  std::array<uint32_t, 80> words{};
  for (size_t i = 0; i < kBlockSize; ++i)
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

// RFC 1321, section 3.4.
void Md5Block(const char* block, Md5State& state) {
  constexpr int kRotations[4][4] = {
      {7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};
  Md5State work = state;
  for (size_t t = 0; t < 64; ++t) {
    const auto [a, b, c, d] = work;
    const uint32_t mixes[] = {(b & c) | (~b & d), (b & d) | (c & ~d), b ^ c ^ d, c ^ (b | ~d)};
    const size_t word_order[] = {t, 5 * t + 1, 3 * t + 5, 7 * t};
    const size_t round = t / 16;
    const char* const bytes = block + word_order[round] % 16 * 4;
    const uint32_t word = LittleEndian16(bytes) | LittleEndian16(bytes + 2) << 16;
    const auto sine = static_cast<uint32_t>(std::ldexp(std::abs(std::sin(t + 1)), 32));
    work = {d, b + std::rotl(a + mixes[round] + word + sine, kRotations[round][t % 4]), b, c};
  }
  for (size_t i = 0; i < state.size(); ++i) state[i] += work[i];
}

// The data, a set bit, zeros, and the data's length in bits.
std::string PadToBlocks(StringPiece data, std::endian length_order) {
  const uint64_t bit_count = uint64_t{data.size()} * 8;
  std::string padded(data);
  padded += '\x80';
  while ((padded.size() + sizeof bit_count) % kBlockSize != 0) padded += '\0';
  for (int shift = 0; shift < 64; shift += 8) {
    padded +=
        static_cast<char>(bit_count >> (length_order == std::endian::big ? 56 - shift : shift));
  }
  return padded;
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
  const std::string padded = PadToBlocks(data, std::endian::big);
  Sha1State state = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0};
  for (size_t offset = 0; offset < padded.size(); offset += kBlockSize)
    Sha1Block(&padded[offset], state);

  std::array<uint8_t, 20> digest{};
  for (size_t i = 0; i < digest.size(); ++i)
    digest[i] = static_cast<uint8_t>(state[i / 4] >> (24 - i % 4 * 8));
  return digest;
}

std::array<uint8_t, 16> MD5Hash(StringPiece data) {
  const std::string padded = PadToBlocks(data, std::endian::little);
  Md5State state = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476};
  for (size_t offset = 0; offset < padded.size(); offset += kBlockSize)
    Md5Block(&padded[offset], state);

  std::array<uint8_t, 16> digest{};
  for (size_t i = 0; i < digest.size(); ++i)
    digest[i] = static_cast<uint8_t>(state[i / 4] >> (i % 4 * 8));
  return digest;
}

uint64_t HashMetricName(StringPiece name) {
  const auto digest = SHA1Hash(name);
  uint64_t hash = 0;
  for (size_t i = 0; i < sizeof hash; ++i) hash |= uint64_t{digest[i]} << (8 * i);
  return hash;
}

}  // namespace base
