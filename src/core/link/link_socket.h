#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "base/task_runner.h"
#include "core/link/byte_queue.h"
#include "core/link/link_delegate.h"
#include "core/link/link_sender.h"
#include "core/link/link_socket_interface.h"
#include "core/link/stream_parser.h"
#include "extension/timer/timer.h"

namespace kbase {
class FrameworkThread;
}
namespace net {
class TcpClientSocket;
}

namespace base::core {

class HandshakeManager;

// The TCP link. Its first packet travels inside the handshake, and all later bytes are enciphered.
//
// Each connection has a thread of its own, which enciphers, writes, deciphers, parses, keeps the
// timers and makes every report. The public operations only post to it; Connect and Uninit also
// wait for it to end, and are not called at the same time.
class LinkSocket final : public ILinkSocket, public std::enable_shared_from_this<LinkSocket> {
 public:
  LinkSocket(std::weak_ptr<ILinkDelegate> core, uint16_t link_service_id,
             uint16_t login_service_id);
  ~LinkSocket() override;

  bool Init() override;
  uint32_t GetLinkType() const override { return kLinkTcp; }
  void Uninit() override;
  void RegisterKeyUpdateHandler() override;
  void SetEventFunction(SocketEventFunction) override {}
  void Connect(const LinkAddress& address) override;
  void Vandalism() override;
  void Stop() override;
  void Close(uint32_t reason) override;
  void GetConnectedAddress(ConnectedLinkAddress& address) const override;
  void SetCallback(std::shared_ptr<ILinkSocketCallback> callback) override;
  void ClearCallback() override { SetCallback(nullptr); }
  std::shared_ptr<ILinkSocketCallback> GetCallback() const override;
  bool Send(LinkFrame& frame, const kbase::Marshallable& body) override;

 private:
  class TransportEvents;

  // Calls `step` with the arguments if the socket still exists, and keeps it alive meanwhile.
  template <typename... Parameters, typename... Arguments>
  static Closure Step(std::weak_ptr<LinkSocket> socket, void (LinkSocket::*step)(Parameters...),
                      Arguments... arguments) {
    return [socket = std::move(socket), step, ... arguments = std::move(arguments)]() mutable {
      if (const auto self = socket.lock()) std::invoke(step, *self, std::move(arguments)...);
    };
  }
  template <typename Method, typename... Arguments>
  Closure Step(Method step, Arguments... arguments) {
    return Step(weak_from_this(), step, std::move(arguments)...);
  }

  // Any thread. Without a link thread the task is dropped.
  void Post(Closure task, const Location& from_here = Location::Current());
  void EndThread();
  LinkAddress address() const;
  std::shared_ptr<const HandshakeManager> handshake() const;

  // The rest runs on the link thread.

  // Connecting and closing: link_socket.cpp.
  void StartTransport();
  void OnConnected();
  void OnConnectTimeout();
  void OnCloseEvent(uint32_t code);
  void OnCloseRequest(uint32_t reason);
  void OnDisconnected(uint32_t code);
  void Fail(uint32_t code, bool timeout = false);
  void Reset();
  void DropConnection();

  // Sending and receiving: link_socket_traffic.cpp.
  bool SendInsideHandshake(const LinkFrame& frame, const kbase::Marshallable& body);
  void WriteHandshake(const std::string& packet);
  void WritePacket(std::string packet);
  void Flush();
  void OnReceived(std::string bytes);

  // Heartbeats: link_socket_heartbeat.cpp.
  void NoteSending();
  void NoteReceiving();
  void OnIdle();
  void OnHeartPingTimeout();
  void RequestHeartbeat();

  const std::weak_ptr<ILinkDelegate> core_;
  const uint16_t link_service_id_;
  const uint16_t login_service_id_;
  const LinkSender sender_;

  std::atomic<bool> initialized_ = false;
  std::atomic<bool> closed_ = false;
  std::atomic<bool> connected_ = false;
  std::atomic<bool> handshake_claimed_ = false;  // By the one Send that makes the handshake.

  mutable std::mutex mutex_;  // Never held during a call out.
  std::weak_ptr<ILinkSocketCallback> callback_;
  LinkAddress address_;
  // Replaced only while there is no link thread, which therefore reads it without the lock.
  std::shared_ptr<HandshakeManager> handshake_;
  std::unique_ptr<kbase::FrameworkThread> thread_;

  // The link thread's own.
  std::shared_ptr<TransportEvents> transport_events_;
  std::unique_ptr<net::TcpClientSocket> transport_;
  bool session_built_ = false;  // The handshake has been written.
  bool close_event_seen_ = false;
  bool connect_timed_out_ = false;
  uint32_t heart_ping_failures_ = 0;
  // Packets of other threads that overtook the handshake while it was being made.
  std::vector<std::string> early_packets_;
  ByteQueue send_buffer_;
  StreamParser parser_;

  // Started on the link thread, stopped from any.
  kbase::OneShotTimer connect_timer_;
  kbase::OneShotTimer receive_idle_timer_;
  kbase::OneShotTimer send_idle_timer_;
  kbase::OneShotTimer heart_ping_timer_;
};

}  // namespace base::core
