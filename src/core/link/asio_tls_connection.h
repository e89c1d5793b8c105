#pragma once

#include <array>
#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/ssl/context.hpp>
#include <asio/ssl/stream.hpp>
#include <asio/steady_timer.hpp>
#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/link/asio_tls_socket.h"
#include "core/link/byte_queue.h"
#include "net/base/host_resolver.h"

namespace base::core {

// One connection of the TLS link. The I/O thread holds it for as long as Run lasts, and it holds
// its socket only during a step.
class AsioTLSSocket::Impl {
 public:
  // Throws std::system_error when the system has no descriptors or memory to give.
  Impl(std::weak_ptr<AsioTLSSocket> socket, LinkAddress address);

  // The I/O thread's one task: connects, serves until End, and closes.
  void Run();

  // Any thread.
  void PostWrite(std::string packet);
  // No further step runs.
  void Silence() { silenced_ = true; }
  void End();

 private:
  using Error = std::error_code;

  // A completion handler that calls `step`, unless the connection or its socket has ended.
  template <typename... Arguments>
  auto Step(void (Impl::*step)(Arguments...)) {
    return [this, step](Arguments... arguments) {
      const auto socket = socket_.lock();
      if (socket && !silenced_) std::invoke(step, this, std::move(arguments)...);
    };
  }
  void StartTimer(asio::steady_timer& timer, int64_t delay_ms, void (Impl::*step)());
  static void StopTimer(asio::steady_timer& timer);

  // The rest runs inside a step.
  std::shared_ptr<ILinkSocketCallback> callback() const { return socket_.lock()->GetCallback(); }
  std::shared_ptr<ILinkDelegate> core() const { return socket_.lock()->core_.lock(); }
  void Fail(uint32_t code, bool timeout = false);

  // Connecting: asio_tls_connection.cpp.
  void Begin();
  void SetUpTls();
  const std::string& server_name() const;
  void OnResolved(int result, net::AddressList list);
  void ConnectNext();
  void OnTcpConnected(Error error);
  void OnHandshake(Error error);
  void OnConnectTimeout();

  // Reading, writing and heartbeats: asio_tls_traffic.cpp.
  void ReadMore();
  void OnRead(Error error, size_t size);
  void Parse();
  bool Deliver(std::string_view packet);
  void RefuseStream();
  void Write(std::string packet);
  void WriteFront();
  void OnWritten(Error error, size_t size);
  void OnIdle();
  void OnHeartPingTimeout();
  void RequestHeartbeat();

  const std::weak_ptr<AsioTLSSocket> socket_;
  const LinkAddress address_;
  std::atomic<bool> silenced_ = false;

  asio::io_context io_;
  asio::ssl::context tls_context_;
  std::optional<asio::ssl::stream<asio::ip::tcp::socket>> stream_;
  std::optional<net::HostResolution> resolution_;
  std::deque<asio::ip::tcp::endpoint> endpoints_;  // The front one is being tried.
  bool connected_ = false;

  std::array<char, 16384> read_buffer_;
  ByteQueue received_;
  std::deque<std::string> write_queue_;  // The front one is being written.

  asio::steady_timer connect_timer_{io_};
  asio::steady_timer receive_idle_timer_{io_};
  asio::steady_timer send_idle_timer_{io_};
  asio::steady_timer heart_ping_timer_{io_};
  uint32_t heart_ping_failures_ = 0;
};

}  // namespace base::core
