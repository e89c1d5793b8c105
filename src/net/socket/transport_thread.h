#pragma once

#include <memory>
#include <thread>

namespace asio {
class io_context;
}

namespace net {

// The one thread that waits on all TCP transports, so that a connection costs a descriptor and
// little else. It runs while anyone holds it.
class TransportThread {
 public:
  // The running thread, or a new one. Null, with errno set, when the system refuses.
  static std::shared_ptr<TransportThread> Acquire();

  // Holds the thread on the library's behalf, sparing a start for each connection, until Release.
  static bool Retain();
  static void Release();

  TransportThread();
  ~TransportThread();
  TransportThread(const TransportThread&) = delete;
  TransportThread& operator=(const TransportThread&) = delete;

  asio::io_context& context() const;

 private:
  struct Loop;

  const std::shared_ptr<Loop> loop_;
  std::thread thread_;
};

}  // namespace net
