#pragma once

#include <string>

#include "base/strings/string_piece.h"

namespace base {

// Strict: the standard alphabet, padded to a multiple of four, without white space. On failure
// `output` is left untouched.
bool Base64Decode(StringPiece input, std::string* output);

}  // namespace base
