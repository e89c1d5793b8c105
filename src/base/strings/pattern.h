#pragma once

#include "base/strings/string_piece.h"

namespace base {

// Whether the whole of a UTF-8 text fits the pattern, in which "*" stands for any run of
// characters, "?" for one character or none, and a backslash makes the next character plain.
// Nothing fits a pattern with more than 16 wildcards; a row of "*" counts as one.
bool MatchPattern(StringPiece text, StringPiece pattern);

}  // namespace base
