#include "core/link/link_socket_factory.h"

#include <utility>

#include "core/link/link_socket.h"
#include "extension/log/log.h"

namespace base::core {

std::shared_ptr<ILinkSocket> CreateLinkSocket(const std::shared_ptr<ILinkDelegate>& core,
                                              uint32_t connection_type, uint32_t ip_protocol,
                                              SocketEventFunction event_function) {
  KLOG_APP(
      "[LinkServiceMultiple] create link socket, connection type: {0}, IP protocol version: {1}",
      connection_type, IPProtocolVersionToString(ip_protocol));
  auto socket =
      std::make_shared<LinkSocket>(core, core->GetLinkServiceId(), core->GetLoginServiceId());
  socket->SetEventFunction(std::move(event_function));
  socket->Init();
  return socket;
}

}  // namespace base::core
