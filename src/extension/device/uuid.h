#pragma once

#include <string>

namespace kbase {

// A new random id: lower-case hex digits in groups of 8-4-4-4-12. Any thread.
std::string GenerateUUID();

}  // namespace kbase
