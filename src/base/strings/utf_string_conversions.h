#pragma once

#include <cstddef>
#include <string>

#include "base/strings/string_piece.h"

// Every malformed sequence becomes U+FFFD; the forms that answer bool answer false when one did.

namespace base {

bool UTF8ToUTF16(const char* source, size_t length, std::u16string* output);
std::u16string UTF8ToUTF16(StringPiece utf8);
bool UTF16ToUTF8(const char16_t* source, size_t length, std::string* output);
std::string UTF16ToUTF8(StringPiece16 utf16);

// Wide text is UTF-16.
inline std::u16string UTF8ToWide(StringPiece utf8) { return UTF8ToUTF16(utf8); }
inline std::string WideToUTF8(StringPiece16 wide) { return UTF16ToUTF8(wide); }
inline bool WideToUTF8(const char16_t* source, size_t length, std::string* output) {
  return UTF16ToUTF8(source, length, output);
}

// Unit by unit, for text that is known to be ASCII.
std::u16string ASCIIToUTF16(StringPiece ascii);
std::string UTF16ToASCII(StringPiece16 utf16);

}  // namespace base
