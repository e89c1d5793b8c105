#include "base/strings/pattern.h"

#include <algorithm>

#include "base/strings/utf_string_conversion_utils.h"

namespace base {
namespace {

constexpr int kMaxDepth = 16;
constexpr size_t kMaxCharacterSize = 4;

// Removes and answers the bytes of the first code point; empty when the text is.
StringPiece TakeCharacter(StringPiece* text) {
  if (text->empty()) return {};
  const auto available = static_cast<int32_t>(std::min(text->size(), kMaxCharacterSize));
  int32_t last = 0;
  uint32_t code_point = 0;
  ReadUnicodeCharacter(text->data(), available, &last, &code_point);
  const StringPiece character = text->substr(0, last + 1);
  text->remove_prefix(character.size());
  return character;
}

bool Match(StringPiece text, StringPiece pattern, int depth) {
  if (depth > kMaxDepth) return false;
  while (!pattern.empty()) {
    StringPiece wanted = TakeCharacter(&pattern);
    if (wanted == "?") {
      if (Match(text, pattern, depth + 1)) return true;
      return !TakeCharacter(&text).empty() && Match(text, pattern, depth + 1);
    }
    if (wanted == "*") {
      while (pattern.starts_with('*')) pattern.remove_prefix(1);
      do {
        if (Match(text, pattern, depth + 1)) return true;
      } while (!TakeCharacter(&text).empty());
      return false;
    }
    if (wanted == "\\" && !pattern.empty()) wanted = TakeCharacter(&pattern);
    if (TakeCharacter(&text) != wanted) return false;
  }
  return text.empty();
}

}  // namespace

bool MatchPattern(StringPiece text, StringPiece pattern) { return Match(text, pattern, 0); }

}  // namespace base
