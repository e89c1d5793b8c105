#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "core/link/link_delegate.h"
#include "core/link/link_socket_interface.h"
#include "core/link/link_types.h"
#include "core/runtime/service.h"

namespace base::core {

// The service that keeps a core's connection: it opens sockets, picks the one that connects first
// as the active socket, and sends through that. Without an active socket, what would go to it is
// not done. Any thread.
class ILinkService : public IService {
 public:
  // Takes the body of a key update and its command id.
  using KeyUpdateCallback = std::function<void(const kbase::Unpack&, int)>;

  using IService::IService;

  // Sends a heartbeat: from the core thread, or at once.
  virtual void PostSendEmptyPacket() = 0;
  virtual void SendEmptyPacket() = 0;
  // Forces the active socket down; false when there is none.
  virtual bool VandalizeSocket() = 0;

  // Starts connecting, without waiting for a name look-up. `mode` is an IPProtocolVersion and
  // `extra` the name that a TLS certificate must match. The callback target hears OnLinkAttempt for
  // each attempt, then OnConnect or OnDisconnect; for an unusable literal, before this returns.
  // Always true.
  virtual bool Connect(uint32_t mode, const std::string& address, uint16_t port,
                       uint64_t timeout_ms, const std::string& extra) = 0;
  // ILinkSocket::Stop of the active socket.
  virtual void CloseSocket() = 0;
  // ILinkSocket::Close of the active socket, with kClosedByOwner. Always true.
  virtual bool ReleaseSocket() = 0;
  virtual bool SendToSocket(LinkFrame& frame, const kbase::Marshallable& body) = 0;
  virtual void GetConnectedAddress(ConnectedLinkAddress& address) const = 0;

  // The target is held strongly: an owner that is its own target must clear it.
  virtual void SetCallbackTarget(std::shared_ptr<ILinkSocketCallback> target) = 0;
  virtual void ClearCallbackTarget() = 0;
  virtual std::shared_ptr<ILinkSocketCallback> GetCallbackTarget() const = 0;

  virtual void SetKeyUpdateCallback(KeyUpdateCallback callback) = 0;
  // `connection_type` is the LinkType of the sockets to make.
  virtual void SetSocketEventFunction(SocketEventFunction function, uint32_t connection_type) = 0;
};

// Makes a link service for a core. Its Uninit waits for the sockets' threads, so it must not be
// called under a lock that the callback target or the delegate takes.
std::shared_ptr<ILinkService> MakeLinkService(std::weak_ptr<ILinkDelegate> core,
                                              uint16_t service_id, const LinkConfig& config = {});

}  // namespace base::core
