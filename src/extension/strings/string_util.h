#pragma once

#include <cstdarg>
#include <cstddef>
#include <list>
#include <string>
#include <string_view>
#include <vector>

// Helpers for text as bytes. None depends on the locale. Number parsing and Base64 decoding are in
// base/strings.
namespace kbase {

[[gnu::format(printf, 1, 2)]] std::string StringPrintf(const char* format, ...);
// Replaces the content of `output`, and returns a copy of it.
[[gnu::format(printf, 2, 3)]] std::string StringPrintf(std::string& output, const char* format,
                                                       ...);
[[gnu::format(printf, 2, 0)]] void StringAppendV(std::string* output, const char* format,
                                                 va_list arguments);

inline std::string SafeString(const char* text) { return text ? text : ""; }

// Replaces from left to right and never searches replaced text again. Answers how often.
int StringReplaceAll(std::string_view find, std::string_view replace, std::string& subject);

// The non-empty runs of bytes that are not among `delimiters`. Answers how many.
int StringTokenize(std::string_view input, std::string_view delimiters,
                   std::list<std::string>& output);
std::list<std::string> StringTokenize(std::string_view input, std::string_view delimiters);

// The non-empty pieces between occurrences of the whole `delimiter`; none if that is empty.
void SplitString(std::string_view input, std::string_view delimiter,
                 std::vector<std::string>& output);

// Two lower-case digits a byte.
void BinaryToHexString(const void* data, size_t length, std::string& output);
std::string BinaryToHexString(const void* data, size_t length);
std::string BinaryToHexString(std::string_view data);

// Reads pairs of digits of either case, up to the first pair that is not one.
std::string HexStringToBinary(std::string_view hex);

// Only A to Z change.
void LowerString(std::string& text);
std::string MakeLowerString(std::string_view text);
std::u16string MakeLowerString(std::u16string_view text);

// Without leading and trailing spaces and bytes below 0x1E.
std::string StringTrim(std::string_view text);

// Invalid input becomes U+FFFD. UTF8ToUTF16 ends its result at the first zero character.
std::string UTF16ToUTF8(std::u16string_view text);
std::u16string UTF8ToUTF16(std::string_view text);

}  // namespace kbase
