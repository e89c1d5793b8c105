#pragma once

#include "platform/loaded_module.h"

namespace base {

// The base address of the executable or library that holds `address`, or null.
inline const void* GetModuleFromAddress(const void* address) { return platform::ModuleOf(address); }

}  // namespace base
