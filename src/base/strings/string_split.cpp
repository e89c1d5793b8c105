#include "base/strings/string_split.h"

#include <algorithm>

#include "base/strings/string_util.h"

namespace base {
namespace {

StringPiece TrimWhitespace(StringPiece text) {
  return TrimStringPiece(text, kWhitespaceASCII, TRIM_ALL);
}
StringPiece16 TrimWhitespace(StringPiece16 text) {
  return TrimStringPiece(text, kWhitespaceUTF16, TRIM_ALL);
}

}  // namespace

template <typename String, typename Piece>
std::vector<Piece> SplitStringT(std::type_identity_t<Piece> input,
                                std::type_identity_t<Piece> separators,
                                WhitespaceHandling whitespace, SplitResult result_type) {
  std::vector<Piece> parts;
  if (input.empty()) return parts;
  for (size_t start = 0; start <= input.size();) {
    const size_t end = std::min(input.find_first_of(separators, start), input.size());
    Piece part = input.substr(start, end - start);
    if (whitespace == TRIM_WHITESPACE) part = TrimWhitespace(part);
    if (result_type == SPLIT_WANT_ALL || !part.empty()) parts.push_back(part);
    start = end + 1;
  }
  return parts;
}

template std::vector<StringPiece> SplitStringT<std::string>(StringPiece, StringPiece,
                                                            WhitespaceHandling, SplitResult);
template std::vector<StringPiece16> SplitStringT<std::u16string>(StringPiece16, StringPiece16,
                                                                 WhitespaceHandling, SplitResult);

std::vector<std::string> SplitString(StringPiece input, StringPiece separators,
                                     WhitespaceHandling whitespace, SplitResult result_type) {
  const auto parts = SplitStringT<std::string>(input, separators, whitespace, result_type);
  return {parts.begin(), parts.end()};
}

}  // namespace base
