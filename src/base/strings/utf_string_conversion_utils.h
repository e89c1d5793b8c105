#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace base {

inline constexpr uint32_t kReplacementCodePoint = 0xFFFD;

constexpr bool IsValidCodepoint(uint32_t code_point) {
  return code_point < 0xD800 || (code_point > 0xDFFF && code_point < 0x110000);
}

// Read the code point that begins at `*index`, and leave `*index` on the last unit consumed. A
// malformed UTF-8 sequence gives all bits set, and consumes its lead and at most as many
// continuation bytes as that announces. A lone surrogate leaves both outputs untouched.
bool ReadUnicodeCharacter(const char* source, int32_t length, int32_t* index, uint32_t* code_point);
bool ReadUnicodeCharacter(const char16_t* source, int32_t length, int32_t* index,
                          uint32_t* code_point);

// Append a valid code point and answer how many units it took.
size_t WriteUnicodeCharacter(uint32_t code_point, std::string* output);
size_t WriteUnicodeCharacter(uint32_t code_point, std::u16string* output);

// Clear the output and reserve what the converted text is likely to need.
void PrepareForUTF16Or32Output(const char* source, size_t length, std::u16string* output);
void PrepareForUTF8Output(const char16_t* source, size_t length, std::string* output);

}  // namespace base
