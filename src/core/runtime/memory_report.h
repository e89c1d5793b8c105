#pragma once

#include <string>

namespace base::core {

// One line about the memory of the process and of the machine.
std::string DescribeMemory();

}  // namespace base::core
