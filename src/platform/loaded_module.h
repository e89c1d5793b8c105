#pragma once

#include <string_view>

namespace platform {

// The base address of the executable or library that holds `address`, or null.
const void* ModuleOf(const void* address);

// What the host's executable itself exports under `name`, or null. Libraries are not searched, and
// an executable into which this code is linked does not count as a host.
void* FindHostExport(const char* name);

// Whether the file of the module that holds this code has a section of that name, in any case.
bool OwnModuleHasSection(std::string_view name);

}  // namespace platform
