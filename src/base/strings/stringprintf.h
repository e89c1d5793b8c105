#pragma once

#include <cinttypes>
#include <cstdarg>
#include <string>

// printf into strings, in the "C" locale whatever the host's. 64-bit numbers take PRIu64 and
// PRId64. A bad format, or a result of 32 Mi characters or more, gives no text.

namespace base {

[[gnu::format(printf, 1, 2)]] std::string StringPrintf(const char* format, ...);

// Replaces the content of `destination` and returns it.
[[gnu::format(printf, 2, 3)]] const std::string& SStringPrintf(std::string* destination,
                                                               const char* format, ...);

[[gnu::format(printf, 2, 3)]] void StringAppendF(std::string* destination, const char* format, ...);
[[gnu::format(printf, 2, 0)]] void StringAppendV(std::string* destination, const char* format,
                                                 va_list arguments);

// For UTF-16 text: "%s" and "%ls" take a const char16_t*, "%c" a char16_t. Widths and precisions
// are written as numbers, not as "*".
std::u16string StringPrintf(const char16_t* format, ...);

}  // namespace base
