#pragma once

#include <array>
#include <cstdint>

#include "base/strings/string_piece.h"

namespace base {

// For hash tables. 0 for null or empty data.
uint32_t SuperFastHash(const char* data, int length);

// For telling names apart, not for security.
std::array<uint8_t, 20> SHA1Hash(StringPiece data);
std::array<uint8_t, 16> MD5Hash(StringPiece data);

// The first eight bytes of the name's SHA-1 digest, read as a little-endian number.
uint64_t HashMetricName(StringPiece name);

}  // namespace base
