#include "core/link/asio_tls_socket.h"

#include <system_error>
#include <utility>

#include "core/link/asio_tls_connection.h"
#include "extension/log/log.h"
#include "extension/strings/string_util.h"
#include "extension/thread/framework_thread.h"

namespace base::core {

AsioTLSSocket::AsioTLSSocket(std::weak_ptr<ILinkDelegate> core)
    : TransportLinkSocket(std::move(core)),
      sender_(LinkSender::Compression::kOn, [this](std::string_view packet) {
        if (const auto current = connection()) current->PostWrite(std::string(packet));
      }) {}

AsioTLSSocket::~AsioTLSSocket() { EndConnection(); }

bool AsioTLSSocket::Init() {
  initialized_ = true;
  return true;
}

void AsioTLSSocket::Uninit() {
  CloseInternally();
  initialized_ = false;
}

void AsioTLSSocket::Connect(const LinkAddress& address) {
  address_ = address;
  KLOG_APP(
      "[AsioTLSSocket] client init start, target: {0}, host: {1}, port: {2}, tls verify domain: "
      "{3}, timeout: {4}ms",
      address.target, address.host, address.port, address.verify_domain, address.timeout_ms);
  closed_ = false;
  CloseInternally();
  closed_ = false;

  std::shared_ptr<Impl> fresh;
  try {
    fresh = std::make_shared<Impl>(std::static_pointer_cast<AsioTLSSocket>(shared_from_this()),
                                   address);
  } catch (const std::system_error& error) {
    KLOG_ERR("[AsioTLSSocket] client init failed, error: {0}", error.what());
  }
  const auto thread = std::make_shared<kbase::FrameworkThread>(
      kbase::StringPrintf("%s AsioTLS-%s-%d", "kiv link", address.target.c_str(), address.port));
  if (!fresh || !thread->Start()) return RaiseDisconnect(kConnectFailed, /*timeout=*/false);

  const auto runner = thread->task_runner();
  std::lock_guard lock(mutex_);
  connection_ = fresh;
  thread_ = thread;
  runner->PostTask(FROM_HERE_WITH_EXPLICIT_FUNCTION("base::core::AsioTLSSocket::ConnectHelper"),
                   [fresh] { fresh->Run(); });
}

void AsioTLSSocket::Stop() {
  closed_ = true;
  if (const auto current = connection()) current->Silence();
}

void AsioTLSSocket::Close(uint32_t reason) {
  const auto callback = GetCallback();
  if (callback && callback->ShouldReportDisconnectOnClose()) {
    RaiseDisconnect(reason, /*timeout=*/false);
  } else {
    CloseInternally();
  }
}

void AsioTLSSocket::GetConnectedAddress(ConnectedLinkAddress& connected) const {
  TransportLinkSocket::GetConnectedAddress(connected);
  const LinkAddress address = address_.load();
  if (!address.host.empty()) connected.address = address.host;
  connected.verify_domain = address.verify_domain;
}

bool AsioTLSSocket::Send(LinkFrame& frame, const kbase::Marshallable& body) {
  if (closed_) return false;
  if (!initialized_) {
    KLOG_ERR("[AsioTLSSocket] link sender is empty while sending packet");
    return false;
  }
  sender_.Send(frame, body);
  return true;
}

std::shared_ptr<AsioTLSSocket::Impl> AsioTLSSocket::connection() const {
  std::lock_guard lock(mutex_);
  return connection_;
}

void AsioTLSSocket::RaiseDisconnect(uint32_t code, bool timeout) {
  const auto callback = GetCallback();
  if (!CloseInternally() || !callback) return;
  callback->OnDisconnect(code, "", timeout);
  KLOG_APP("[AsioTLSSocket] raised disconnect callback, error: {0}, timeout: {1}", code, timeout);
}

bool AsioTLSSocket::CloseInternally() {
  const bool was_open = !closed_.exchange(true);
  // Also after Stop, which leaves the connection and the thread as they are.
  EndConnection();
  if (!was_open) return false;
  const auto core = core_.lock();
  KLOG_APP("[AsioTLSSocket] client is closed while login status is {0}",
           core && core->IsLoggedIn());
  return true;
}

// On the I/O thread, the thread ends after its current step, and a later call waits for that.
void AsioTLSSocket::EndConnection() {
  std::unique_lock lock(mutex_);
  const auto current = std::move(connection_);
  const auto thread = thread_;
  lock.unlock();
  if (current) current->End();
  if (thread) thread->Stop();
}

}  // namespace base::core
