#pragma once

#include <cstdint>
#include <memory>

#include "core/link/link_delegate.h"
#include "core/link/link_socket_interface.h"

namespace base::core {

// An initialised socket of a LinkType, for `core`. A type without a socket of its own gets TCP.
std::shared_ptr<ILinkSocket> CreateLinkSocket(const std::shared_ptr<ILinkDelegate>& core,
                                              uint32_t connection_type, uint32_t ip_protocol,
                                              SocketEventFunction event_function);

}  // namespace base::core
