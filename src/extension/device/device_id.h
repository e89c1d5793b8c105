#pragma once

#include <string>

namespace kbase {

// The id of this installation, shared by all of the user's applications that use the library. It is
// read or made at the first call, and is empty if its folder cannot be made. Any thread.
std::string GetDeviceId();

}  // namespace kbase
