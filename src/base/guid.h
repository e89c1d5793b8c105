#pragma once

#include <string>

namespace base {

// A random (version 4) GUID: upper-case hex digits in groups of 8-4-4-4-12. Any thread.
std::string GenerateGUID();

}  // namespace base
