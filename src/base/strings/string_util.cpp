#include "base/strings/string_util.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace base {
namespace {

// Looks at eight bytes at a time. `non_ascii_bits` repeats one character's mask over a word.
template <typename Char>
bool IsASCII(std::basic_string_view<Char> text, uint64_t non_ascii_bits) {
  constexpr size_t kCharsPerWord = sizeof(uint64_t) / sizeof(Char);
  uint64_t seen = 0;
  for (; text.size() >= kCharsPerWord; text.remove_prefix(kCharsPerWord)) {
    uint64_t word = 0;
    std::memcpy(&word, text.data(), sizeof word);
    seen |= word;
  }
  for (const Char c : text) seen |= static_cast<std::make_unsigned_t<Char>>(c);
  return (seen & non_ascii_bits) == 0;
}

template <typename Char>
Char LowerASCII(Char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<Char>(c - 'A' + 'a') : c;
}

template <typename Piece>
bool HasPrefix(Piece text, Piece prefix, CompareCase compare) {
  if (compare == CompareCase::SENSITIVE) return text.starts_with(prefix);
  return compare == CompareCase::INSENSITIVE_ASCII && text.size() >= prefix.size() &&
         std::equal(prefix.begin(), prefix.end(), text.begin(),
                    [](auto a, auto b) { return LowerASCII(a) == LowerASCII(b); });
}

template <typename Piece>
Piece Trim(Piece input, Piece trim_chars, TrimPositions positions) {
  if (positions & TRIM_LEADING)
    input.remove_prefix(std::min(input.find_first_not_of(trim_chars), input.size()));
  if (positions & TRIM_TRAILING) input = input.substr(0, input.find_last_not_of(trim_chars) + 1);
  return input;
}

}  // namespace

bool IsStringASCII(StringPiece text) { return IsASCII(text, 0x8080808080808080); }

bool IsStringASCII(StringPiece16 text) { return IsASCII(text, 0xFF80FF80FF80FF80); }

std::string ToLowerASCII(StringPiece text) {
  std::string lower(text);
  for (char& c : lower) c = LowerASCII(c);
  return lower;
}

bool StartsWith(StringPiece text, StringPiece prefix, CompareCase compare) {
  return HasPrefix(text, prefix, compare);
}

bool StartsWith(StringPiece16 text, StringPiece16 prefix, CompareCase compare) {
  return HasPrefix(text, prefix, compare);
}

StringPiece TrimStringPiece(StringPiece input, StringPiece trim_chars, TrimPositions positions) {
  return Trim(input, trim_chars, positions);
}

StringPiece16 TrimStringPiece(StringPiece16 input, StringPiece16 trim_chars,
                              TrimPositions positions) {
  return Trim(input, trim_chars, positions);
}

std::string CollapseWhitespaceASCII(StringPiece text, bool trim_sequences_with_line_breaks) {
  text = Trim(text, kWhitespaceASCII, TRIM_ALL);
  std::string result;
  for (size_t start; (start = text.find_first_of(kWhitespaceASCII)) != StringPiece::npos;) {
    const size_t end = text.find_first_not_of(kWhitespaceASCII, start);
    const bool has_line_break =
        text.substr(start, end - start).find_first_of("\r\n") != StringPiece::npos;
    result += text.substr(0, start);
    if (!(trim_sequences_with_line_breaks && has_line_break)) result += ' ';
    text.remove_prefix(end);
  }
  return result += text;
}

std::string JoinString(const std::vector<std::string>& parts, StringPiece separator) {
  std::string result;
  for (const std::string& part : parts) {
    if (&part != parts.data()) result += separator;
    result += part;
  }
  return result;
}

char16_t* WriteInto(std::u16string* text, size_t length_with_null) {
  text->resize(std::max<size_t>(length_with_null, 1) - 1);
  return text->data();
}

size_t strlcpy(char* destination, const char* source, size_t size) {
  const StringPiece text(source);
  if (size > 0) destination[text.copy(destination, size - 1)] = '\0';
  return text.size();
}

}  // namespace base
