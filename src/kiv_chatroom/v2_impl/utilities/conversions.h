#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kiv/kstd/string.h"
#include "kiv/kstd/vector.h"

namespace v2 {

// Each text up to its first NUL.
std::vector<std::string> toStdStringVector(const kstd::vector<kstd::string>& texts);

// Read a decimal number from the start of a text, as std::stoull and std::stod do in the "C"
// locale: blanks and a sign may come first, and what follows the number is ignored. They throw
// std::invalid_argument ("invalid stoull argument") and std::out_of_range ("stoull argument out of
// range"), or the same with "stod"; applications get to see these texts.
uint64_t parseUInt64(const std::string& text);
double parseDouble(const std::string& text);

}  // namespace v2
