#pragma once

#include <string>
#include <vector>

#include "base/strings/string_piece.h"

namespace base {

enum WhitespaceHandling { KEEP_WHITESPACE = 0, TRIM_WHITESPACE = 1 };
enum SplitResult { SPLIT_WANT_ALL = 0, SPLIT_WANT_NONEMPTY = 1 };

// Splits at each character that is one of `separators`. An empty input has no parts.
std::vector<std::string> SplitString(StringPiece input, StringPiece separators,
                                     WhitespaceHandling whitespace, SplitResult result_type);

// The same with views of the input, for std::string and std::u16string.
template <typename String, typename Piece = std::basic_string_view<typename String::value_type>>
std::vector<Piece> SplitStringT(std::type_identity_t<Piece> input,
                                std::type_identity_t<Piece> separators,
                                WhitespaceHandling whitespace, SplitResult result_type);

}  // namespace base
