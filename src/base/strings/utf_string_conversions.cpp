#include "base/strings/utf_string_conversions.h"

#include <algorithm>
#include <cstdint>

#include "base/strings/string_util.h"
#include "base/strings/utf_string_conversion_utils.h"

namespace base {
namespace {

// The reader counts in 32 bits, so it is shown one sequence's worth of the text at a time.
constexpr size_t kLongestSequence = 6;

template <typename Char, typename Output>
bool Convert(const Char* source, size_t length, Output* output,
             void (*prepare)(const Char*, size_t, Output*)) {
  if (IsStringASCII(std::basic_string_view(source, length))) {
    output->assign(source, source + length);
    return true;
  }
  prepare(source, length, output);
  bool all_valid = true;
  for (size_t position = 0; position < length;) {
    const auto window = static_cast<int32_t>(std::min(length - position, kLongestSequence));
    int32_t last = 0;
    uint32_t code_point = 0;
    const bool valid = ReadUnicodeCharacter(source + position, window, &last, &code_point);
    WriteUnicodeCharacter(valid ? code_point : kReplacementCodePoint, output);
    all_valid &= valid;
    position += last + 1;
  }
  return all_valid;
}

}  // namespace

bool UTF8ToUTF16(const char* source, size_t length, std::u16string* output) {
  return Convert(source, length, output, PrepareForUTF16Or32Output);
}

std::u16string UTF8ToUTF16(StringPiece utf8) {
  std::u16string output;
  UTF8ToUTF16(utf8.data(), utf8.size(), &output);
  return output;
}

bool UTF16ToUTF8(const char16_t* source, size_t length, std::string* output) {
  return Convert(source, length, output, PrepareForUTF8Output);
}

std::string UTF16ToUTF8(StringPiece16 utf16) {
  std::string output;
  UTF16ToUTF8(utf16.data(), utf16.size(), &output);
  return output;
}

std::u16string ASCIIToUTF16(StringPiece ascii) { return {ascii.begin(), ascii.end()}; }

std::string UTF16ToASCII(StringPiece16 utf16) { return {utf16.begin(), utf16.end()}; }

}  // namespace base
