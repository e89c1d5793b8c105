#include "base/strings/utf_string_conversion_utils.h"

#include <bit>
#include <iterator>

namespace base {
namespace {

constexpr uint32_t kMalformed = 0xFFFFFFFF;

// The least code point whose UTF-8 form has that many continuation bytes.
constexpr uint32_t kLeastCodePoint[] = {0, 0x80, 0x800, 0x10000};
constexpr int kMaxContinuations = std::size(kLeastCodePoint) - 1;
// The leads from 0xF8 to 0xFD announce sequences that are no longer allowed.
constexpr int kMaxAnnounced = 5;
constexpr int kContinuationBits = 6;

constexpr uint32_t kFirstSupplementary = 0x10000;
constexpr uint32_t kLeadingSurrogate = 0xD800;
constexpr uint32_t kTrailingSurrogate = 0xDC00;
constexpr int kSurrogateBits = 10;
constexpr uint32_t kSurrogatePayload = (1U << kSurrogateBits) - 1;

bool IsContinuation(char byte) { return (byte & 0xC0) == 0x80; }
bool IsSurrogate(uint32_t unit, uint32_t kind) { return (unit & ~kSurrogatePayload) == kind; }

}  // namespace

bool ReadUnicodeCharacter(const char* source, int32_t length, int32_t* index,
                          uint32_t* code_point) {
  const auto lead = static_cast<uint8_t>(source[*index]);
  *code_point = lead;
  if (lead < 0x80) return true;

  *code_point = kMalformed;
  const int announced = std::countl_one(lead) - 1;
  if (announced < 1 || announced > kMaxAnnounced) return false;

  uint32_t value = lead & (0x3F >> announced);
  int found = 0;
  for (; found < announced && *index + 1 < length && IsContinuation(source[*index + 1]); ++found) {
    value = value << kContinuationBits | (source[++*index] & 0x3F);
  }
  if (found < announced || found > kMaxContinuations || value < kLeastCodePoint[found] ||
      !IsValidCodepoint(value)) {
    return false;
  }
  *code_point = value;
  return true;
}

bool ReadUnicodeCharacter(const char16_t* source, int32_t length, int32_t* index,
                          uint32_t* code_point) {
  const uint32_t unit = source[*index];
  if (IsValidCodepoint(unit)) {
    *code_point = unit;
    return true;
  }
  if (!IsSurrogate(unit, kLeadingSurrogate) || *index + 1 >= length ||
      !IsSurrogate(source[*index + 1], kTrailingSurrogate)) {
    return false;
  }
  const uint32_t trail = source[++*index];
  *code_point = kFirstSupplementary +
                ((unit & kSurrogatePayload) << kSurrogateBits | (trail & kSurrogatePayload));
  return true;
}

size_t WriteUnicodeCharacter(uint32_t code_point, std::string* output) {
  constexpr uint8_t kLeadMarks[] = {0x00, 0xC0, 0xE0, 0xF0};
  int continuations = kMaxContinuations;
  while (code_point < kLeastCodePoint[continuations]) --continuations;

  output->push_back(static_cast<char>(kLeadMarks[continuations] |
                                      code_point >> (kContinuationBits * continuations)));
  for (int i = continuations - 1; i >= 0; --i) {
    output->push_back(static_cast<char>(0x80 | (code_point >> (kContinuationBits * i) & 0x3F)));
  }
  return continuations + 1;
}

size_t WriteUnicodeCharacter(uint32_t code_point, std::u16string* output) {
  if (code_point < kFirstSupplementary) {
    output->push_back(static_cast<char16_t>(code_point));
    return 1;
  }
  const uint32_t payload = code_point - kFirstSupplementary;
  output->push_back(static_cast<char16_t>(kLeadingSurrogate | payload >> kSurrogateBits));
  output->push_back(static_cast<char16_t>(kTrailingSurrogate | (payload & kSurrogatePayload)));
  return 2;
}

void PrepareForUTF16Or32Output(const char* source, size_t length, std::u16string* output) {
  output->clear();
  if (length > 0) output->reserve(static_cast<uint8_t>(source[0]) < 0x80 ? length : length / 2);
}

void PrepareForUTF8Output(const char16_t* source, size_t length, std::string* output) {
  output->clear();
  if (length > 0) output->reserve(source[0] < 0x80 ? length : length * 3);
}

}  // namespace base
