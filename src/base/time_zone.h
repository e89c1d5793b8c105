#pragma once

#include <string>

namespace base {

// The local zone's name for standard time, such as "CET", in summer too. Empty if unknown.
std::string GetLocalTimeZoneName();

}  // namespace base
