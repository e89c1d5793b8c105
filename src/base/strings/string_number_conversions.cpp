#include "base/strings/string_number_conversions.h"

#include <charconv>
#include <limits>
#include <type_traits>

#include "base/strings/string_util.h"
#include "base/strings/stringprintf.h"

namespace base {
namespace {

constexpr int kDecimal = 10;
constexpr int kHexadecimal = 16;

template <typename Number>
bool Parse(StringPiece input, int radix, Number* output) {
  using Limits = std::numeric_limits<Number>;
  using Magnitude = std::make_unsigned_t<Number>;

  StringPiece text = TrimStringPiece(input, kWhitespaceASCII, TRIM_LEADING);
  const bool had_whitespace = text.size() != input.size();
  const bool negative = text.starts_with('-');
  if (negative && !Limits::is_signed) return false;
  if (negative || text.starts_with('+')) text.remove_prefix(1);
  if (radix == kHexadecimal && text.size() > 2 &&
      (text.starts_with("0x") || text.starts_with("0X"))) {
    text.remove_prefix(2);
  }

  Magnitude magnitude = 0;
  const char* const end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, magnitude, radix);
  const Magnitude limit = static_cast<Magnitude>(Limits::max()) + (negative ? 1 : 0);
  if (error == std::errc::result_out_of_range || magnitude > limit) {
    *output = negative ? Limits::min() : Limits::max();
    return false;
  }
  *output = static_cast<Number>(negative ? Magnitude{0} - magnitude : magnitude);
  return error == std::errc() && stop == end && !had_whitespace;
}

}  // namespace

bool StringToInt(StringPiece input, int* output) { return Parse(input, kDecimal, output); }

bool StringToUint(StringPiece input, unsigned* output) { return Parse(input, kDecimal, output); }

bool StringToInt64(StringPiece input, int64_t* output) { return Parse(input, kDecimal, output); }

bool StringToUint64(StringPiece input, uint64_t* output) { return Parse(input, kDecimal, output); }

bool HexStringToUInt(StringPiece input, uint32_t* output) {
  return Parse(input, kHexadecimal, output);
}

std::string DoubleToString(double value) { return StringPrintf("%f", value); }

}  // namespace base
