#include "net/socket/tcp_transport.h"

#include <netinet/tcp.h>
#include <poll.h>

#include <asio/io_context.hpp>
#include <asio/posix/stream_descriptor.hpp>
#include <asio/post.hpp>
#include <atomic>
#include <deque>
#include <mutex>
#include <optional>

#include "net/base/host_resolver.h"
#include "net/socket/proxy_handshake.h"
#include "net/socket/transport_thread.h"

namespace net {
namespace {

constexpr size_t kReadSize = 64 * 1024;

std::atomic<TcpTransport::MessageHook> g_message_hook{nullptr};

bool ShouldRetry(int error) { return error == EAGAIN || error == EINTR; }

std::string Describe(const char* what, int error) {
  return std::string(what) + ": " + std::generic_category().message(error);
}

// The socket of a connect that is under way; -1, with errno set, if it failed at once.
int StartConnect(const IPEndPoint& endpoint) {
  sockaddr_storage storage{};
  auto* const address = reinterpret_cast<sockaddr*>(&storage);
  socklen_t length = sizeof storage;
  endpoint.ToSockAddr(address, &length);
  const int fd = socket(address->sa_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  const int on = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  if (connect(fd, address, length) == 0 || errno == EINPROGRESS) return fd;
  const int error = errno;
  close(fd);
  errno = error;
  return -1;
}

// 0 when connected, EINPROGRESS while undecided, else the error.
int ConnectResult(int fd) {
  pollfd writable{.fd = fd, .events = POLLOUT};
  if (poll(&writable, 1, 0) <= 0) return EINPROGRESS;
  int error = 0;
  socklen_t length = sizeof error;
  return getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 ? error : errno;
}

}  // namespace

// The connection advances in steps. A step runs under `mutex_`, never blocks, arranges the next
// one and returns what there is to report; the report is made after the lock is released, so an
// owner may send while holding a lock that its callback takes.
class TcpTransport::Connection : public std::enable_shared_from_this<Connection> {
 public:
  Connection(asio::io_context& context, AddressFamily family, Callback callback)
      : family_(family), callback_(std::move(callback)), socket_(context) {}

  bool Connect(const std::string& host, uint16_t port, const ProxySetting& proxy) {
    std::unique_lock lock(mutex_);
    const bool started = !Begin(host, port, proxy);
    lock.unlock();
    if (!started) Explain();
    return started;
  }

  int Send(std::string_view bytes) {
    std::lock_guard lock(mutex_);
    if (state_ == State::kEnded) {
      errno = ENOTCONN;
      return -1;
    }
    ssize_t count = 0;
    if (state_ == State::kOpen) {
      count = send(socket_.native_handle(), bytes.data(), bytes.size(), MSG_NOSIGNAL);
      if (count < 0 && !ShouldRetry(errno)) return -1;
      if (count == std::ssize(bytes)) return static_cast<int>(count);
      if (!owes_writable_) When(kWritable, &Connection::OnWritable);
    }
    owes_writable_ = true;
    errno = EAGAIN;
    return static_cast<int>(std::max<ssize_t>(count, 0));
  }

  void Close() {
    closed_ = true;
    {
      std::lock_guard lock(mutex_);
      End();
    }
    std::lock_guard wait_for_running_event(event_mutex_);
  }

  int descriptor() const { return descriptor_; }

 private:
  using Socket = asio::posix::stream_descriptor;
  using Report = std::optional<TransportEvent>;
  using AddressStep = Report (Connection::*)(const AddressList&);
  enum class State { kConnecting, kOpen, kEnded };

  static constexpr Socket::wait_type kReadable = Socket::wait_read;
  static constexpr Socket::wait_type kWritable = Socket::wait_write;
  static constexpr Report kNothingYet{};

  Report Begin(const std::string& host, uint16_t port, const ProxySetting& proxy) {
    port_ = port;
    if (!ProxyHandshake::IsTunnelled(proxy)) return WithAddresses(host, family_, &Connection::Dial);
    proxy_ = proxy;
    if (proxy.type == ProxyType::kSocks4) {
      return WithAddresses(host, AddressFamily::kIPv4, &Connection::DialProxyForAddress);
    }
    return IsReservedInvalidHost(host) ? FailToResolve(host) : DialProxy(host);
  }

  // Goes on with `next`: at once for a literal, else when the name has been looked up.
  Report WithAddresses(const std::string& host, AddressFamily family, AddressStep next) {
    if (!NeedsResolver(host)) {
      AddressList list;
      const int result = ResolveHostAddressList(host, family, 0, &list);
      return result == 0 ? (this->*next)(list) : FailToResolve(host);
    }
    resolution_.emplace(
        host, family, 0,
        [self = shared_from_this(), host, next](int result, const AddressList& list) {
          asio::post(self->socket_.get_executor(), [self, host, next, result, list] {
            self->RunStep(
                [&] { return result == 0 ? (*self.*next)(list) : self->FailToResolve(host); });
          });
        });
    return kNothingYet;
  }

  Report DialProxyForAddress(const AddressList& list) {
    return DialProxy(list.endpoints.empty() ? "" : list.endpoints.front().address().ToString());
  }

  Report DialProxy(const std::string& destination) {
    handshake_ = ProxyHandshake::Create(proxy_, destination, port_);
    if (!handshake_) return Fail("the proxy protocol cannot carry this host or these credentials");
    port_ = proxy_.port;
    // The destination's family says nothing about the proxy's.
    return WithAddresses(proxy_.host, AddressFamily::kUnspecified, &Connection::Dial);
  }

  Report Dial(const AddressList& list) {
    for (const IPEndPoint& endpoint : list.endpoints) {
      candidates_.emplace_back(endpoint.address(), port_);
    }
    return DialNextCandidate(EADDRNOTAVAIL);
  }

  Report DialNextCandidate(int last_error) {
    while (!candidates_.empty()) {
      const int fd = StartConnect(candidates_.front());
      last_error = fd < 0 ? errno : Adopt(fd);
      candidates_.pop_front();
      if (last_error == 0) return When(kWritable, &Connection::OnConnectDecided);
    }
    return Fail(Describe("cannot connect", last_error));
  }

  int Adopt(int fd) {
    asio::error_code error;
    socket_.close(error);
    socket_.assign(fd, error);
    if (error) close(fd);
    descriptor_ = socket_.native_handle();
    return error.value();
  }

  Report OnConnectDecided() {
    const int error = ConnectResult(socket_.native_handle());
    if (error == EINPROGRESS) return When(kWritable, &Connection::OnConnectDecided);
    if (error != 0) return DialNextCandidate(error);
    return handshake_ ? TalkToProxy() : Open();
  }

  Report TalkToProxy() {
    const int fd = socket_.native_handle();
    auto status = ProxyHandshake::Status::kInProgress;
    while (status == ProxyHandshake::Status::kInProgress) {
      // These messages are far smaller than the buffer of a new socket.
      const std::string output = handshake_->TakeOutput();
      if (!output.empty() &&
          send(fd, output.data(), output.size(), MSG_NOSIGNAL) != std::ssize(output)) {
        return Fail("cannot send to the proxy");
      }
      char byte = 0;
      const ssize_t count = recv(fd, &byte, 1, 0);
      if (count < 0 && ShouldRetry(errno)) return When(kReadable, &Connection::TalkToProxy);
      if (count <= 0) return Fail("the proxy hung up");
      status = handshake_->Receive(byte);
    }
    return status == ProxyHandshake::Status::kTunnelOpen ? Open() : Fail("the proxy refused");
  }

  Report Open() {
    state_ = State::kOpen;
    handshake_.reset();
    if (owes_writable_) When(kWritable, &Connection::OnWritable);
    When(kReadable, &Connection::OnReadable);
    return Event(TransportEventType::kConnected);
  }

  // One read a turn, so that a busy connection cannot starve the others.
  Report OnReadable() {
    // An event is over before the next read, so all connections can share a buffer.
    thread_local const auto buffer = std::make_unique_for_overwrite<char[]>(kReadSize);
    const ssize_t count = recv(socket_.native_handle(), buffer.get(), kReadSize, 0);
    if (count < 0 && !ShouldRetry(errno)) return Fail(Describe("connection broken", errno));
    if (count == 0) {
      End();
      return Event(TransportEventType::kClosed);
    }
    When(kReadable, &Connection::OnReadable);
    if (count < 0) return kNothingYet;
    return Event(TransportEventType::kData, {buffer.get(), static_cast<size_t>(count)});
  }

  Report OnWritable() {
    owes_writable_ = false;
    return Event(TransportEventType::kWritable);
  }

  Report FailToResolve(const std::string& host) { return Fail("cannot resolve " + host); }

  Report Fail(std::string reason) {
    failure_ = std::move(reason);
    End();
    return Event(TransportEventType::kError);
  }

  void End() {
    state_ = State::kEnded;
    resolution_.reset();
    if (!socket_.is_open()) return;
    // A child that the host forked may hold the descriptor too.
    shutdown(socket_.native_handle(), SHUT_RDWR);
    asio::error_code ignored;
    socket_.close(ignored);
  }

  TransportEvent Event(TransportEventType type, std::string_view data = {}) const {
    return {type, descriptor_, data};
  }

  Report When(Socket::wait_type readiness, Report (Connection::*step)()) {
    socket_.async_wait(readiness, [self = shared_from_this(), step](const asio::error_code& error) {
      self->RunStep([&] { return error ? self->Fail(error.message()) : (*self.*step)(); });
    });
    return kNothingYet;
  }

  template <typename Step>
  void RunStep(const Step& step) {
    std::unique_lock lock(mutex_);
    const Report report = state_ == State::kEnded ? kNothingYet : step();
    lock.unlock();
    if (!report) return;
    const bool failed = report->type == TransportEventType::kError;
    if (failed) Explain();
    Deliver(*report);
    if (failed) Deliver(Event(TransportEventType::kClosed));
  }

  void Deliver(const TransportEvent& event) {
    std::lock_guard lock(event_mutex_);
    if (!closed_) callback_(event);
  }

  void Explain() const {
    if (const MessageHook hook = g_message_hook) hook(failure_);
  }

  const AddressFamily family_;
  const Callback callback_;
  std::atomic<int> descriptor_{-1};
  std::atomic<bool> closed_{false};
  std::recursive_mutex event_mutex_;  // Held during an event, which may itself close.

  std::mutex mutex_;
  State state_ = State::kConnecting;
  Socket socket_;
  ProxySetting proxy_;
  uint16_t port_ = 0;  // The destination's, until the proxy is dialled.
  std::deque<IPEndPoint> candidates_;
  std::optional<HostResolution> resolution_;
  std::unique_ptr<ProxyHandshake> handshake_;
  bool owes_writable_ = false;
  std::string failure_;
};

void TcpTransport::SetMessageHook(MessageHook hook) { g_message_hook = hook; }

TcpTransport::TcpTransport(std::shared_ptr<TransportThread> thread, AddressFamily family,
                           Callback callback)
    : thread_(std::move(thread)),
      connection_(std::make_shared<Connection>(thread_->context(), family, std::move(callback))) {}

TcpTransport::~TcpTransport() { connection_->Close(); }

bool TcpTransport::Connect(const std::string& host, uint16_t port, const ProxySetting& proxy) {
  return connection_->Connect(host, port, proxy);
}

int TcpTransport::Send(std::string_view bytes) { return connection_->Send(bytes); }

int TcpTransport::descriptor() const { return connection_->descriptor(); }

}  // namespace net
