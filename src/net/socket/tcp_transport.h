#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "net/base/ip_address.h"
#include "net/base/proxy_setting.h"

namespace net {

class TransportThread;

// The numbers appear in the log.
enum class TransportEventType { kData = 0, kClosed = 1, kError = 2, kConnected = 4, kWritable = 5 };

struct TransportEvent {
  TransportEventType type;
  int descriptor = -1;
  std::string_view data;
};

// One non-blocking TCP connection, direct or tunnelled, that reports on the transport thread.
// kClosed is the last event; kError comes just before it when the connection failed or broke.
class TcpTransport {
 public:
  using Callback = std::function<void(const TransportEvent&)>;
  using MessageHook = void (*)(const std::string& message);

  // Where all transports explain their failures; null silences them.
  static void SetMessageHook(MessageHook hook);

  // `family` says which addresses of the destination may be used.
  TcpTransport(std::shared_ptr<TransportThread> thread, AddressFamily family, Callback callback);

  // Closes the connection, and waits for an event that is running on another thread.
  ~TcpTransport();

  TcpTransport(const TcpTransport&) = delete;
  TcpTransport& operator=(const TcpTransport&) = delete;

  // Whether a connect, or a look-up that leads to one, has started. Called once.
  bool Connect(const std::string& host, uint16_t port, const ProxySetting& proxy);

  // Sends on the calling thread. Returns the number of bytes taken, or -1 with errno set. When
  // not all were taken, kWritable follows.
  int Send(std::string_view bytes);

  // -1 while there is no socket.
  int descriptor() const;

 private:
  class Connection;

  const std::shared_ptr<TransportThread> thread_;
  const std::shared_ptr<Connection> connection_;
};

}  // namespace net
