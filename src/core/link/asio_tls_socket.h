#pragma once

#include <atomic>
#include <memory>
#include <mutex>

#include "core/link/link_sender.h"
#include "core/link/transport_link_socket.h"

namespace kbase {
class FrameworkThread;
}

namespace base::core {

// The TLS link. Each connection has an I/O thread, which reads, writes, parses and keeps the
// timers. Closing from another thread waits for it, so that nothing of the connection acts
// afterwards. A connection gets one disconnect report at most, and none after Stop.
class AsioTLSSocket final : public TransportLinkSocket {
 public:
  explicit AsioTLSSocket(std::weak_ptr<ILinkDelegate> core);
  ~AsioTLSSocket() override;

  bool Init() override;
  uint32_t GetLinkType() const override { return kLinkTls; }
  void Uninit() override;
  void Connect(const LinkAddress& address) override;
  void Vandalism() override { RaiseDisconnect(kNetError, /*timeout=*/false); }
  void Stop() override;
  void Close(uint32_t reason) override;
  void GetConnectedAddress(ConnectedLinkAddress& connected) const override;
  bool Send(LinkFrame& frame, const kbase::Marshallable& body) override;

 private:
  class Impl;

  std::shared_ptr<Impl> connection() const;
  void RaiseDisconnect(uint32_t code, bool timeout);
  // False when the socket was closed or stopped already.
  bool CloseInternally();
  void EndConnection();

  const LinkSender sender_;
  std::atomic<bool> initialized_ = false;
  std::atomic<bool> closed_ = false;

  mutable std::mutex mutex_;  // Never held during a call out.
  std::shared_ptr<Impl> connection_;
  std::shared_ptr<kbase::FrameworkThread> thread_;
};

}  // namespace base::core
