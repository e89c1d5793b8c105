#include "tests/server/socket.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <shared_mutex>
#include <system_error>
#include <utility>

namespace kiv_test {
namespace {

int Checked(int result, const char* call) {
  if (result < 0) throw std::system_error(errno, std::generic_category(), call);
  return result;
}

struct Endpoint {
  Endpoint(Family family, uint16_t port) {
    if (family == Family::kIpv4) {
      v4 = {.sin_family = AF_INET, .sin_port = htons(port), .sin_addr = {htonl(INADDR_LOOPBACK)}};
      size = sizeof v4;
    } else {
      v6 = {.sin6_family = AF_INET6, .sin6_port = htons(port), .sin6_addr = in6addr_loopback};
      size = sizeof v6;
    }
  }
  int NewSocket() const {
    return Checked(socket(any.sa_family, SOCK_STREAM | SOCK_CLOEXEC, 0), "socket");
  }

  union {
    sockaddr any;
    sockaddr_in v4;
    sockaddr_in6 v6;
  };
  socklen_t size;
};

// Binds a new socket and answers it with the port that it got.
std::pair<int, uint16_t> BindLoopback(Family family, uint16_t port) {
  Endpoint endpoint(family, port);
  const int fd = endpoint.NewSocket();
  const int reuse = port != 0;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
  if (bind(fd, &endpoint.any, endpoint.size) < 0) {
    const int error = errno;
    close(fd);
    throw std::system_error(error, std::generic_category(), "bind");
  }
  Checked(getsockname(fd, &endpoint.any, &endpoint.size), "getsockname");
  return {fd, ntohs(endpoint.v4.sin_port)};
}

class TcpStream final : public Stream {
 public:
  explicit TcpStream(int fd) : fd_(fd) {
    const int on = 1;
    setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  }

  // Reads and writes do not block while they hold the lock: a reset from another thread takes it
  // alone, and must not wait for a peer that sends or reads nothing.
  size_t Read(char* buffer, size_t size) override {
    for (;;) {
      int fd = -1;
      {
        std::shared_lock lock(lifetime_);
        if (fd_ < 0) return 0;
        const ssize_t count = recv(fd_, buffer, size, MSG_DONTWAIT);
        if (count >= 0) return static_cast<size_t>(count);
        if (!WouldBlock()) return 0;
        fd = fd_;
      }
      // Only this stream's reader releases the descriptor, so it cannot change under this wait.
      Await(fd, POLLIN, -1);
    }
  }

  bool Write(std::string_view bytes) override {
    while (!bytes.empty()) {
      int fd = -1;
      {
        std::shared_lock lock(lifetime_);
        if (fd_ < 0) return false;
        const ssize_t count = send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (count > 0) {
          bytes.remove_prefix(static_cast<size_t>(count));
          continue;
        }
        if (count < 0 && !WouldBlock()) return false;
        fd = fd_;
      }
      // The reader may release the descriptor meanwhile: look again now and then.
      constexpr int kRecheckMs = 20;
      Await(fd, POLLOUT, kRecheckMs);
    }
    return true;
  }

  void Close() override {
    std::shared_lock lock(lifetime_);
    if (fd_ >= 0) shutdown(fd_, SHUT_RDWR);
  }

  void Reset() override {
    // Connecting to no address aborts a connection without giving up its descriptor.
    std::unique_lock lock(lifetime_);
    if (fd_ < 0) return;
    const sockaddr nowhere{.sa_family = AF_UNSPEC};
    if (connect(fd_, &nowhere, sizeof nowhere) < 0) shutdown(fd_, SHUT_RDWR);
  }

  // Gives the descriptor back even while a test still holds the stream.
  void Release() {
    Close();
    std::unique_lock lock(lifetime_);
    close(std::exchange(fd_, -1));
  }

 private:
  static bool WouldBlock() { return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR; }

  static void Await(int fd, short events, int timeout_ms) {
    pollfd watch{.fd = fd, .events = events, .revents = 0};
    poll(&watch, 1, timeout_ms);
  }

  std::shared_mutex lifetime_;
  int fd_;
};

}  // namespace

TcpServer::TcpServer(Serve serve, Family family, uint16_t port) : serve_(std::move(serve)) {
  std::tie(listener_, port_) = BindLoopback(family, port);
  Checked(listen(listener_, SOMAXCONN), "listen");
  acceptor_ = std::thread([this] { AcceptLoop(); });
}

TcpServer::~TcpServer() {
  shutdown(listener_, SHUT_RDWR);
  acceptor_.join();
  close(listener_);
  for (Worker& worker : workers_) worker.stream->Close();
  for (Worker& worker : workers_) worker.thread.join();
}

void TcpServer::AcceptLoop() {
  for (;;) {
    const int fd = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0 && (errno == EINTR || errno == ECONNABORTED)) continue;
    if (fd < 0) return;
    ++accepted_count_;
    JoinFinishedWorkers();

    auto stream = std::make_shared<TcpStream>(fd);
    Worker& worker = workers_.emplace_back();
    worker.stream = stream;
    worker.thread = std::thread([this, stream, &done = worker.done] {
      pthread_setname_np(pthread_self(), "test server");
      serve_(stream);
      stream->Release();
      done = true;
    });
  }
}

void TcpServer::JoinFinishedWorkers() {
  workers_.remove_if([](Worker& worker) {
    if (!worker.done) return false;
    worker.thread.join();
    return true;
  });
}

DeadPort::DeadPort(Manner manner, Family family, uint16_t port) : family_(family) {
  std::tie(socket_, port_) = BindLoopback(family, port);
  if (manner == Manner::kRefuses) return;

  // Linux ignores a connect to a listener whose queue is full, and this queue holds one.
  Checked(listen(socket_, 0), "listen");
  const Endpoint endpoint(family, port_);
  queue_filler_ = endpoint.NewSocket();
  Checked(connect(queue_filler_, &endpoint.any, endpoint.size), "connect");
}

DeadPort::~DeadPort() {
  if (queue_filler_ >= 0) close(queue_filler_);
  close(socket_);
}

std::string DeadPort::link_address() const { return LinkAddress(port_, family_); }

std::string LinkAddress(uint16_t port, Family family) {
  return (family == Family::kIpv4 ? "0.0.0.0:" : "[::]:") + std::to_string(port);
}

}  // namespace kiv_test
