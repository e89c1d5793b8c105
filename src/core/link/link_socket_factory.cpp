#include "core/link/link_socket_factory.h"

#include <utility>

#include "core/link/asio_tls_socket.h"
#include "core/link/link_quic_socket.h"
#include "core/link/link_socket.h"
#include "core/link/link_websocket.h"
#include "extension/log/log.h"

namespace base::core {
namespace {

std::shared_ptr<ILinkSocket> MakeSocket(const std::shared_ptr<ILinkDelegate>& core,
                                        uint32_t connection_type) {
  const uint16_t link_service_id = core->GetLinkServiceId();
  switch (connection_type) {
    case kLinkQuic:
      return std::make_shared<LinkQuicSocket>(core, link_service_id);
    case kLinkWebSocket:
      return std::make_shared<LinkWebsocket>(core, link_service_id);
    case kLinkTls:
      return std::make_shared<AsioTLSSocket>(core);
    default:
      return std::make_shared<LinkSocket>(core, link_service_id, core->GetLoginServiceId());
  }
}

}  // namespace

std::shared_ptr<ILinkSocket> CreateLinkSocket(const std::shared_ptr<ILinkDelegate>& core,
                                              uint32_t connection_type, uint32_t ip_protocol,
                                              SocketEventFunction event_function) {
  KLOG_APP(
      "[LinkServiceMultiple] create link socket, connection type: {0}, IP protocol version: {1}",
      connection_type, IPProtocolVersionToString(ip_protocol));
  auto socket = MakeSocket(core, connection_type);
  socket->SetEventFunction(std::move(event_function));
  socket->Init();
  return socket;
}

}  // namespace base::core
