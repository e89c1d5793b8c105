#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "base/strings/string_piece.h"

namespace base {

inline constexpr StringPiece kWhitespaceASCII = "\t\n\v\f\r ";
inline constexpr StringPiece16 kWhitespaceUTF16 =
    u"\t\n\v\f\r \x85\xA0\u1680\u2000\u2001\u2002\u2003\u2004\u2005\u2006\u2007\u2008\u2009\u200A"
    u"\u2028\u2029\u202F\u205F\u3000";

enum TrimPositions { TRIM_NONE = 0, TRIM_LEADING = 1, TRIM_TRAILING = 2, TRIM_ALL = 3 };

enum class CompareCase { SENSITIVE = 0, INSENSITIVE_ASCII = 1 };

bool IsStringASCII(StringPiece text);
bool IsStringASCII(StringPiece16 text);

std::string ToLowerASCII(StringPiece text);

bool StartsWith(StringPiece text, StringPiece prefix, CompareCase compare);
bool StartsWith(StringPiece16 text, StringPiece16 prefix, CompareCase compare);

StringPiece TrimStringPiece(StringPiece input, StringPiece trim_chars, TrimPositions positions);
StringPiece16 TrimStringPiece(StringPiece16 input, StringPiece16 trim_chars,
                              TrimPositions positions);

// Drops white space at both ends and turns every other run of it into one space; on request, a run
// that holds a line break into nothing.
std::string CollapseWhitespaceASCII(StringPiece text, bool trim_sequences_with_line_breaks);

std::string JoinString(const std::vector<std::string>& parts, StringPiece separator);

// Makes room for a C function to write `length_with_null` units, its final NUL included.
char16_t* WriteInto(std::u16string* text, size_t length_with_null);

// Copies what fits, ends it with a NUL unless `size` is 0, and answers the length of `source`.
size_t strlcpy(char* destination, const char* source, size_t size);

}  // namespace base
