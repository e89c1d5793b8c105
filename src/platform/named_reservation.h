#pragma once

#include <string_view>

// Names that one process on the machine holds at a time. A name is a socket address in the abstract
// namespace, so it leaves no file behind and is free again when its holder dies, however it dies.
namespace platform {

// A descriptor that holds the name until it is closed. -1 on failure, with errno EADDRINUSE if the
// name is held already.
int ReserveName(std::string_view name);

bool IsNameReserved(std::string_view name);

}  // namespace platform
