#include "net/socket/socket_wrapper.h"

#include <cerrno>
#include <mutex>
#include <utility>

#include "extension/log/log.h"
#include "net/socket/tcp_transport.h"
#include "net/socket/transport_thread.h"

namespace net {
namespace internal {
namespace {

struct TransportType {
  AddressFamily family;
  const char* description;
};

constexpr TransportType kIPv4Transport{AddressFamily::kIPv4, "TCP/IPV4 TRANSPORT"};
constexpr TransportType kIPv6Transport{AddressFamily::kIPv6, "TCP/IPV6 TRANSPORT"};
constexpr TransportType kDualStackTransport{AddressFamily::kUnspecified, "TCP/IPV4V6 TRANSPORT"};

TransportType GetTransportType(IPVersion version, const std::string& host) {
  if (version != IPVersion::kAuto) {
    return version == IPVersion::kIPv6 ? kIPv6Transport : kIPv4Transport;
  }
  if (const IPStackPolicy policy = GetIPStackPolicy(); policy != IPStackPolicy::kPerHost) {
    return policy == IPStackPolicy::kIPv6 ? kIPv6Transport : kIPv4Transport;
  }
  // Which families a name has is learnt from the transport's own look-up, which does not block.
  AddressFamily family;
  if (!GetIPAddressFamily(host, &family)) return kDualStackTransport;
  return family == AddressFamily::kIPv6 ? kIPv6Transport : kIPv4Transport;
}

void OnTransportLog(const std::string& message) { KLOG_APP("[net][socket]{0}", message); }

// Callers judge a result of -1 by errno, which writing to the log may change.
template <typename... Arguments>
int LogFailure(int error, const char* format, const Arguments&... arguments) {
  KLOG_ERR(format, arguments...);
  errno = error;
  return -1;
}

}  // namespace

class TcpClientImpl {
 public:
  ~TcpClientImpl() {
    KLOG_PRO("[net][socket] TcpClientImpl::~TcpClientImpl");
    Close();
  }

  void SetHandler(std::weak_ptr<TcpClientHandler> handler) {
    std::lock_guard lock(handler_mutex_);
    handler_ = std::move(handler);
  }
  void SetProxy(const ProxySetting& proxy) { proxy_ = proxy; }
  void SetIPVersion(IPVersion version) { ip_version_ = version; }

  bool Init(const std::string& host, uint16_t port) {
    TcpTransport::SetMessageHook(OnTransportLog);
    const TransportType type = GetTransportType(ip_version_, host);
    description_ = type.description;
    std::shared_ptr<TransportThread> thread = TransportThread::Acquire();
    if (!thread) {
      KLOG_ERR("[net][TcpClientImpl::Init] Failed to create {0}.", description_);
      return false;
    }
    transport_ = std::make_unique<TcpTransport>(
        std::move(thread), type.family, [this](const auto& event) { OnTcpCallback(event); });
    if (!transport_->Connect(host, port, proxy_)) {
      KLOG_ERR("[net][TcpClientImpl::Init] Failed to connect {0}.", description_);
      return false;
    }
    KLOG_APP("[net][socket] connecting fd = ({0}),{1}:{2} ", transport_->descriptor(), host, port);
    return true;
  }

  int Write(std::string_view bytes) {
    if (!transport_) {
      return LogFailure(ENOTCONN,
                        "[net][TcpClientImpl::Write] Write encounter tcp handler nullptr");
    }
    const int count = transport_->Send(bytes);
    if (count >= 0) return count;
    return LogFailure(errno, "[net][TcpClientImpl::Write] Failed to send data using {0}.",
                      description_);
  }

  static int Read(uint32_t size) {
    if (size > 0 || IsSocketWouldBlock(0)) return static_cast<int>(size);
    return LogFailure(errno, "[net][TcpClientImpl::Read] receive fail");
  }

  void Close() { transport_.reset(); }

 private:
  // The handler may destroy this object, so nothing of it is touched after the call.
  void OnTcpCallback(const TransportEvent& event) {
    using enum TransportEventType;
    if (event.type != kData && event.type != kWritable) {
      KLOG_APP("[net][socket] OnTcpCallback fd = ({0}),type {1},size:{2} ", event.descriptor,
               event.type, event.data.size());
    }
    const std::shared_ptr<TcpClientHandler> handler = LockHandler();
    if (!handler) return;
    switch (event.type) {
      case kData:
        return handler->OnRead(0, event.data.data(), event.data.size());
      case kClosed:
        return handler->OnClose(0);
      case kError:
        return handler->OnConnect(-1);
      case kConnected:
        return handler->OnConnect(0);
      case kWritable:
        return handler->OnWrite();
    }
  }

  std::shared_ptr<TcpClientHandler> LockHandler() {
    std::lock_guard lock(handler_mutex_);
    return handler_.lock();
  }

  std::mutex handler_mutex_;
  std::weak_ptr<TcpClientHandler> handler_;
  ProxySetting proxy_;
  IPVersion ip_version_ = IPVersion::kIPv4;
  const char* description_ = "";
  std::unique_ptr<TcpTransport> transport_;
};

}  // namespace internal

bool IsSocketWouldBlock(int8_t mode) {
  return errno == EWOULDBLOCK || errno == EINPROGRESS || (errno == 0 && mode == 1);
}

TcpClientSocket::TcpClientSocket() : impl_(std::make_unique<internal::TcpClientImpl>()) {}

TcpClientSocket::~TcpClientSocket() = default;

void TcpClientSocket::SetHandler(std::weak_ptr<TcpClientHandler> handler) {
  impl_->SetHandler(std::move(handler));
}

void TcpClientSocket::ResetHandler() { impl_->SetHandler({}); }

void TcpClientSocket::SetProxy(const ProxySetting* proxy) {
  if (proxy) impl_->SetProxy(*proxy);
}

void TcpClientSocket::SetIPVersion(IPVersion version) { impl_->SetIPVersion(version); }

bool TcpClientSocket::Init(const std::string& host, uint16_t port) {
  return impl_->Init(host, port);
}

int TcpClientSocket::Write(const char* data, uint32_t size) { return impl_->Write({data, size}); }

int TcpClientSocket::Read(const char* /*data*/, uint32_t size) { return impl_->Read(size); }

void TcpClientSocket::Close() { impl_->Close(); }

}  // namespace net
