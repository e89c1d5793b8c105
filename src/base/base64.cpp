#include "base/base64.h"

#include <array>
#include <cstdint>

namespace base {
namespace {

constexpr StringPiece kAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr uint8_t kNotADigit = 0xFF;
constexpr int kBitsPerDigit = 6;

constexpr auto kDigitValues = [] {
  std::array<uint8_t, 256> values{};
  values.fill(kNotADigit);
  for (size_t i = 0; i < kAlphabet.size(); ++i) values[kAlphabet[i]] = static_cast<uint8_t>(i);
  return values;
}();

}  // namespace

bool Base64Decode(StringPiece input, std::string* output) {
  if (input.size() % 4 != 0) return false;
  for (int pads = 0; pads < 2 && input.ends_with('='); ++pads) input.remove_suffix(1);

  std::string decoded;
  decoded.reserve(input.size() / 4 * 3 + 2);
  uint32_t bits = 0;
  int bit_count = 0;
  for (const char digit : input) {
    const uint8_t value = kDigitValues[static_cast<uint8_t>(digit)];
    if (value == kNotADigit) return false;
    bits = bits << kBitsPerDigit | value;
    bit_count += kBitsPerDigit;
    if (bit_count >= 8) {
      bit_count -= 8;
      decoded.push_back(static_cast<char>(bits >> bit_count));
    }
  }
  output->swap(decoded);
  return true;
}

}  // namespace base
