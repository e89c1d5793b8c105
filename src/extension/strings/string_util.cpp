#include "extension/strings/string_util.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <utility>

#include "base/strings/string_util.h"
#include "base/strings/stringprintf.h"
#include "base/strings/utf_string_conversions.h"

namespace kbase {
namespace {

bool IsTrimmed(char c) {
  constexpr unsigned char kFirstKeptControl = 0x1E;
  return c == ' ' || static_cast<unsigned char>(c) < kFirstKeptControl;
}

}  // namespace

std::string StringPrintf(const char* format, ...) {
  std::string text;
  va_list arguments;
  va_start(arguments, format);
  base::StringAppendV(&text, format, arguments);
  va_end(arguments);
  return text;
}

std::string StringPrintf(std::string& output, const char* format, ...) {
  // An argument may point into `output`.
  std::string text;
  va_list arguments;
  va_start(arguments, format);
  base::StringAppendV(&text, format, arguments);
  va_end(arguments);
  return output = std::move(text);
}

void StringAppendV(std::string* output, const char* format, va_list arguments) {
  base::StringAppendV(output, format, arguments);
}

int StringReplaceAll(std::string_view find, std::string_view replace, std::string& subject) {
  if (find.empty()) return 0;
  std::string result;
  size_t copied = 0;
  int count = 0;
  for (size_t at; (at = subject.find(find, copied)) != std::string::npos; ++count) {
    result.append(subject, copied, at - copied).append(replace);
    copied = at + find.size();
  }
  if (count > 0) subject = std::move(result.append(subject, copied));
  return count;
}

int StringTokenize(std::string_view input, std::string_view delimiters,
                   std::list<std::string>& output) {
  output = StringTokenize(input, delimiters);
  return static_cast<int>(output.size());
}

std::list<std::string> StringTokenize(std::string_view input, std::string_view delimiters) {
  std::list<std::string> tokens;
  size_t end = 0;
  for (size_t begin; (begin = input.find_first_not_of(delimiters, end)) != input.npos;) {
    end = input.find_first_of(delimiters, begin);
    tokens.emplace_back(input.substr(begin, end - begin));
  }
  return tokens;
}

void SplitString(std::string_view input, std::string_view delimiter,
                 std::vector<std::string>& output) {
  std::vector<std::string> pieces;
  while (!input.empty() && !delimiter.empty()) {
    const std::string_view piece = input.substr(0, input.find(delimiter));
    if (!piece.empty()) pieces.emplace_back(piece);
    input.remove_prefix(std::min(piece.size() + delimiter.size(), input.size()));
  }
  output = std::move(pieces);
}

void BinaryToHexString(const void* data, size_t length, std::string& output) {
  output = BinaryToHexString(data, length);
}

std::string BinaryToHexString(const void* data, size_t length) {
  constexpr char kDigits[] = "0123456789abcdef";
  const auto* bytes = static_cast<const uint8_t*>(data);
  std::string hex(2 * length, '\0');
  for (size_t i = 0; i < length; ++i) {
    hex[2 * i] = kDigits[bytes[i] >> 4];
    hex[2 * i + 1] = kDigits[bytes[i] & 0xF];
  }
  return hex;
}

std::string BinaryToHexString(std::string_view data) {
  return BinaryToHexString(data.data(), data.size());
}

std::string HexStringToBinary(std::string_view hex) {
  std::string bytes;
  bytes.reserve(hex.size() / 2);
  for (; hex.size() >= 2; hex.remove_prefix(2)) {
    uint8_t byte = 0;
    if (std::from_chars(hex.data(), hex.data() + 2, byte, 16).ptr != hex.data() + 2) break;
    bytes += static_cast<char>(byte);
  }
  return bytes;
}

void LowerString(std::string& text) { text = base::ToLowerASCII(text); }

std::string MakeLowerString(std::string_view text) { return base::ToLowerASCII(text); }

std::u16string MakeLowerString(std::u16string_view text) {
  std::u16string lower(text);
  for (char16_t& unit : lower) {
    if (unit >= u'A' && unit <= u'Z') unit += u'a' - u'A';
  }
  return lower;
}

std::string StringTrim(std::string_view text) {
  while (!text.empty() && IsTrimmed(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsTrimmed(text.back())) text.remove_suffix(1);
  return std::string(text);
}

std::string UTF16ToUTF8(std::u16string_view text) { return base::UTF16ToUTF8(text); }

std::u16string UTF8ToUTF16(std::string_view text) {
  return base::UTF8ToUTF16(text.substr(0, text.find('\0')));
}

}  // namespace kbase
