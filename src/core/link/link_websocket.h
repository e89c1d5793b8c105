#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "core/link/link_sender.h"
#include "core/link/transport_link_socket.h"
#include "net/websocket/websocket_handler.h"
#include "net/websocket/websocket_options.h"

namespace kbase {
class FrameworkThread;
}
namespace net {
class WebSockets;
}

namespace base::core {

// The WebSocket link: one uncompressed packet to a message. Each connection has a thread that runs
// the service loop and makes the reports. Connect and Uninit wait for that thread, end the former
// connection without a report, and are not called at the same time.
class LinkWebsocket final : public PingedLinkSocket, public net::InitiatorHandler {
 public:
  LinkWebsocket(const std::weak_ptr<ILinkDelegate>& core, uint16_t link_service_id);
  ~LinkWebsocket() override;

  bool Init() override;
  uint32_t GetLinkType() const override { return kLinkWebSocket; }
  void Uninit() override;
  void Connect(const LinkAddress& address) override;
  void Close(uint32_t reason) override;
  bool Send(LinkFrame& frame, const kbase::Marshallable& body) override;

 private:
  std::string getName() const override { return "link_websocket"; }
  void onMessage(net::WebSocketSession* session, const net::WebSocketMessage& message) override;
  void onOpen() override;
  void onError(const std::string& message) override;
  void onClose() override;

  static net::WebSocketConnectOptions OptionsFor(const LinkAddress& address);
  void StartSession(const LinkAddress& address);
  void EndSession();
  void StopContext();
  void SendPacket(std::string_view packet);

  const LinkSender sender_;
  std::atomic<bool> initialized_ = false;
  std::atomic<bool> connected_ = false;
  std::atomic<bool> silenced_ = false;
  std::unique_ptr<kbase::FrameworkThread> thread_;

  std::mutex mutex_;  // Keeps the session in place for those who send.
  std::shared_ptr<net::WebSockets> context_;
};

}  // namespace base::core
