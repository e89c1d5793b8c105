#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "net/base/ip_stack.h"
#include "net/base/proxy_setting.h"

namespace net {

// The events of a TcpClientSocket. They arrive on the one thread that serves all client sockets,
// so they must return quickly; as a rule they only post.
class TcpClientHandler {
 public:
  virtual ~TcpClientHandler() = default;

  // The last event, once: the peer closed, the connection broke, or it could not be made.
  // `code` is 0.
  virtual void OnClose(int code) = 0;

  // 0: connected, through the proxy if there is one. -1: the connect failed or the connection
  // broke; OnClose follows.
  virtual void OnConnect(int result) = 0;

  // `code` is 0. The bytes are valid only during the call.
  virtual void OnRead(int code, const char* data, size_t size) = 0;

  // The socket takes data again after a Write that it did not take whole.
  virtual void OnWrite() = 0;
};

// Whether errno says "would block" or "in progress". In mode 1, no error counts too.
bool IsSocketWouldBlock(int8_t mode);

namespace internal {
class TcpClientImpl;
}

// One outgoing TCP connection, direct or through a proxy; it is not reused for a second one.
// Its owner calls it from one thread at a time: the setters, then Init, Write and Close.
class TcpClientSocket {
 public:
  TcpClientSocket();
  ~TcpClientSocket();
  TcpClientSocket(const TcpClientSocket&) = delete;
  TcpClientSocket& operator=(const TcpClientSocket&) = delete;

  void SetHandler(std::weak_ptr<TcpClientHandler> handler);
  void ResetHandler();
  // Copies the setting; null changes nothing.
  void SetProxy(const ProxySetting* proxy);
  // Which of the host's addresses may be used; IPv4 by default.
  void SetIPVersion(IPVersion version);

  // Starts connecting and never blocks, not even for a name. True: the outcome arrives as an
  // event. False: no connect was started and no event will come. The owner keeps the time-out.
  bool Init(const std::string& host, uint16_t port);

  // The number of bytes taken, perhaps 0; if that is less than `size`, OnWrite follows. -1 on an
  // error, with errno set.
  int Write(const char* data, uint32_t size);

  // Judges a chunk that OnRead delivered: its size; for an empty one 0 if errno says "would
  // block", else -1.
  int Read(const char* data, uint32_t size);

  // No event runs once this has returned. It waits for an event that is running on another
  // thread, so do not hold a lock that the handler takes. May be called from an event, and twice.
  void Close();

  static bool IsSocketWouldBlock(int8_t mode) { return net::IsSocketWouldBlock(mode); }

 private:
  const std::unique_ptr<internal::TcpClientImpl> impl_;
};

}  // namespace net
