#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "core/link/heart_ping.h"
#include "core/link/link_delegate.h"
#include "core/link/link_socket_interface.h"
#include "core/link/stream_parser.h"
#include "core_basics/guarded.h"

namespace base::core {

// What the TLS, WebSocket and QUIC links share. They leave secrecy to their transport, and so have
// no handshake and no ciphers of their own.
class TransportLinkSocket : public ILinkSocket,
                            public std::enable_shared_from_this<TransportLinkSocket> {
 public:
  void RegisterKeyUpdateHandler() final {}
  void SetEventFunction(SocketEventFunction) final {}
  void GetConnectedAddress(ConnectedLinkAddress& connected) const override;
  void SetCallback(std::shared_ptr<ILinkSocketCallback> callback) final { callback_ = callback; }
  void ClearCallback() final { SetCallback(nullptr); }
  std::shared_ptr<ILinkSocketCallback> GetCallback() const final { return callback_.load().lock(); }

 protected:
  explicit TransportLinkSocket(std::weak_ptr<ILinkDelegate> core) : core_(std::move(core)) {}

  // The configured CA file, else the data folder's if it exists, else none.
  static std::string ChooseCAFile();

  const std::weak_ptr<ILinkDelegate> core_;
  Guarded<LinkAddress> address_;  // Of the last Connect.

 private:
  Guarded<std::weak_ptr<ILinkSocketCallback>> callback_;
};

// A link whose transport is a library with a loop of its own: WebSocket or QUIC. It hands over
// bytes, a HeartPing watches over it, and the end of the link is always the library's to report.
class PingedLinkSocket : public TransportLinkSocket {
 public:
  void Vandalism() final { Close(kNetError); }
  // The connection stays, but the Close that follows must not reach a core that has moved on.
  void Stop() final { ClearCallback(); }

 protected:
  // `parser_log_prefix` must be a literal.
  PingedLinkSocket(const std::weak_ptr<ILinkDelegate>& core, uint16_t link_service_id,
                   std::string_view parser_log_prefix);

  // From Init.
  void SetUpHeartPing();
  // While the library's thread does not run.
  void ForgetReceivedBytes() { parser_.Clear(); }

  // On the library's thread.
  void ReceiveBytes(std::string_view bytes);
  void ReportConnect(uint32_t code);
  void ReportDisconnect(uint32_t code, const std::string& message, bool timeout);

  HeartPing heart_ping_;

 private:
  const uint16_t link_service_id_;
  StreamParser parser_;
};

}  // namespace base::core
