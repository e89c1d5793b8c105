#pragma once

#include <cstdint>
#include <string>

#include "base/strings/string_piece.h"

namespace base {

// The parsers answer true only when the whole text is one number in range, with an optional sign.
// They write their best effort even when they answer false:
//   " 42" and "42x"  42
//   "" and "+"       0
//   out of range     the nearest limit
//   "-1", unsigned   the output is left untouched
bool StringToInt(StringPiece input, int* output);
bool StringToUint(StringPiece input, unsigned* output);
bool StringToInt64(StringPiece input, int64_t* output);
bool StringToUint64(StringPiece input, uint64_t* output);
// With or without "0x".
bool HexStringToUInt(StringPiece input, uint32_t* output);

inline std::string IntToString(int value) { return std::to_string(value); }
inline std::string Int64ToString(int64_t value) { return std::to_string(value); }

// Six decimals after a point, whatever the host's locale.
std::string DoubleToString(double value);

}  // namespace base
