#pragma once

#include <string>

#include "base/strings/string_piece.h"

namespace base {

// Appends UTF-8 text as the content of a JSON string, in a form that is also safe inside a page's
// script. False when a malformed sequence had to be replaced by U+FFFD.
bool EscapeJSONString(StringPiece str, bool put_in_quotes, std::string* dest);

}  // namespace base
