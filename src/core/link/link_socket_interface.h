#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "core/link/link_types.h"
#include "core_basics/link_frame.h"
#include "core_basics/pack.h"

namespace base::core {

class IKivCore;

// The owner's link-address switch. Sockets are handed it, and none has a use for it.
using SocketEventFunction = std::function<void(std::shared_ptr<IKivCore>, bool)>;

// Hears what happens on a link. Reports come on the socket's own thread or on the core thread.
class ILinkSocketCallback {
 public:
  virtual ~ILinkSocketCallback() = default;

  // One connection attempt has ended. Raised by the link service, never by a socket.
  // `ip_protocol` is -1 when unknown.
  virtual void OnLinkAttempt(const std::string& link_address, const std::string& connected_address,
                             uint16_t port, int32_t ip_protocol, uint32_t connection_type,
                             uint32_t error, bool timeout, const std::string& message) = 0;
  // `code` is a NetErrorCode: 0 when the transport is connected.
  virtual void OnConnect(uint32_t code) = 0;
  // The link ended or never came up. `timeout` is set for a connect time-out only.
  virtual void OnDisconnect(uint32_t code, const std::string& message, bool timeout) = 0;

  // One whole packet with its length prefix, valid during the call only.
  virtual void OnReceivePacket(const kbase::Unpack& packet) = 0;
  // OnReceivePacket threw; that packet is lost.
  virtual void OnParseError() = 0;

  // Asked when the link has been idle; false skips this heartbeat.
  virtual bool IsHeartbeatAllowed() = 0;
  virtual void OnPingTimeout(const std::string& address, uint16_t port, uint32_t max_attempts,
                             uint32_t attempt) = 0;

  virtual bool ShouldReportDisconnectOnClose() = 0;
  // For the link-keep statistics: their trace id, and whether to leave this close out of them.
  virtual std::string GetTraceId() = 0;
  virtual bool SkipLinkKeepReport() = 0;
};

// One connection to a link server. Always held by a shared pointer, and driven in the order
// Init, SetCallback, Connect, Send..., Close or Stop, Uninit. Its destructor reports nothing.
class ILinkSocket {
 public:
  virtual ~ILinkSocket() = default;

  virtual bool Init() = 0;
  virtual uint32_t GetLinkType() const = 0;
  // Ends the connection and frees what Init made.
  virtual void Uninit() = 0;
  // A socket that shakes hands gives the link service its handler for key updates.
  virtual void RegisterKeyUpdateHandler() = 0;
  virtual void SetEventFunction(SocketEventFunction function) = 0;

  // Returns at once. The outcome is OnConnect or OnDisconnect.
  virtual void Connect(const LinkAddress& address) = 0;
  // Ends the link as if the network had failed.
  virtual void Vandalism() = 0;
  // Nothing more is sent, received or reported.
  virtual void Stop() = 0;
  // Ends the link, and reports `reason` when the callback's ShouldReportDisconnectOnClose asks.
  virtual void Close(uint32_t reason) = 0;
  virtual void GetConnectedAddress(ConnectedLinkAddress& address) const = 0;

  virtual void SetCallback(std::shared_ptr<ILinkSocketCallback> callback) = 0;
  virtual void ClearCallback() = 0;
  virtual std::shared_ptr<ILinkSocketCallback> GetCallback() const = 0;

  // Any thread. False when the packet is refused. May set the frame's compression bit.
  virtual bool Send(LinkFrame& frame, const kbase::Marshallable& body) = 0;
};

}  // namespace base::core
