#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

struct ssl_ctx_st;

namespace kiv_test {

// A blocking byte stream. One thread reads; any thread may write or end it. Never raises SIGPIPE.
class Stream {
 public:
  virtual ~Stream() = default;

  // Waits for some bytes. Answers 0 when the stream has ended or failed.
  virtual size_t Read(char* buffer, size_t size) = 0;
  virtual bool Write(std::string_view bytes) = 0;

  // Ends the stream after what has been written, and wakes whoever waits on it.
  virtual void Close() = 0;
  // Ends it abruptly: the peer sees a connection reset.
  virtual void Reset() { Close(); }
};

// The server's end of TLS over `transport`. The handshake runs inside the first reads.
std::shared_ptr<Stream> AcceptTls(std::shared_ptr<Stream> transport, ssl_ctx_st* context);

enum class Family { kIpv4, kIpv6 };

// Listens on a free loopback port and runs `serve` for each connection, on a thread of its own.
// The connection is closed when `serve` returns. Destruction closes them all and waits.
class TcpServer {
 public:
  using Serve = std::function<void(std::shared_ptr<Stream>)>;

  explicit TcpServer(Serve serve, Family family = Family::kIpv4, uint16_t port = 0);
  ~TcpServer();
  TcpServer(const TcpServer&) = delete;
  TcpServer& operator=(const TcpServer&) = delete;

  uint16_t port() const { return port_; }
  size_t accepted_count() const { return accepted_count_; }

 private:
  struct Worker {
    std::shared_ptr<Stream> stream;
    std::thread thread;
    std::atomic<bool> done{false};
  };

  void AcceptLoop();
  void JoinFinishedWorkers();

  const Serve serve_;
  int listener_ = -1;
  uint16_t port_ = 0;
  std::atomic<size_t> accepted_count_{0};
  std::list<Worker> workers_;  // The acceptor's, until it has been joined.
  std::thread acceptor_;
};

// A loopback port that nobody else can take while the object lives, and where no connect succeeds.
class DeadPort {
 public:
  enum class Manner { kRefuses, kHangs };

  explicit DeadPort(Manner manner = Manner::kRefuses, Family family = Family::kIpv4,
                    uint16_t port = 0);
  ~DeadPort();
  DeadPort(const DeadPort&) = delete;
  DeadPort& operator=(const DeadPort&) = delete;

  uint16_t port() const { return port_; }
  std::string link_address() const;

 private:
  const Family family_;
  int socket_ = -1;
  int queue_filler_ = -1;
  uint16_t port_ = 0;
};

// The address under which the library's links reach a loopback port. They skip loopback addresses
// by design, but Linux delivers "0.0.0.0" and "::" to the loopback listener.
std::string LinkAddress(uint16_t port, Family family = Family::kIpv4);

}  // namespace kiv_test
