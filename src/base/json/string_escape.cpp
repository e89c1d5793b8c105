#include "base/json/string_escape.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "base/logging.h"
#include "base/strings/stringprintf.h"
#include "base/strings/utf_string_conversion_utils.h"

namespace base {
namespace {

struct Escape {
  uint32_t code_point;
  const char* text;
};

constexpr Escape kEscapes[] = {
    {'\b', "\\b"}, {'\t', "\\t"},    {'\n', "\\n"},  {'\f', "\\f"},       {'\r', "\\r"},
    {'"', "\\\""}, {'<', "\\u003C"}, {'\\', "\\\\"}, {0x2028, "\\u2028"}, {0x2029, "\\u2029"},
};

void AppendEscaped(uint32_t code_point, std::string* dest) {
  const Escape* const escape = std::ranges::find(kEscapes, code_point, &Escape::code_point);
  if (escape != std::end(kEscapes)) {
    *dest += escape->text;
  } else if (code_point < ' ') {
    StringAppendF(dest, "\\u%04X", code_point);
  } else {
    WriteUnicodeCharacter(code_point, dest);
  }
}

}  // namespace

bool EscapeJSONString(StringPiece str, bool put_in_quotes, std::string* dest) {
  CHECK_LE(str.length(), static_cast<size_t>(std::numeric_limits<int32_t>::max()));
  const auto length = static_cast<int32_t>(str.length());
  bool well_formed = true;
  if (put_in_quotes) *dest += '"';
  for (int32_t index = 0; index < length; ++index) {
    uint32_t code_point = 0;
    if (!ReadUnicodeCharacter(str.data(), length, &index, &code_point)) {
      code_point = kReplacementCodePoint;
      well_formed = false;
    }
    AppendEscaped(code_point, dest);
  }
  if (put_in_quotes) *dest += '"';
  return well_formed;
}

}  // namespace base
