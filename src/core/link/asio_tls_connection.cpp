#include "core/link/asio_tls_connection.h"

#include <sys/socket.h>

#include <algorithm>
#include <asio/executor_work_guard.hpp>
#include <asio/post.hpp>
#include <asio/ssl/host_name_verification.hpp>
#include <utility>

#include "base/no_destructor.h"
#include "base/win/scoped_handle.h"
#include "core_basics/global_config.h"
#include "extension/encrypt/openssl_context.h"
#include "extension/log/log.h"
#include "statistics/events/exception_events.h"

namespace base::core {
namespace {

using asio::ip::tcp;

// When the last of these goes, Asio unloads OpenSSL's configuration. At exit that would happen
// beneath the host's threads and our own, whether or not a TLS link was ever made.
const NoDestructor<asio::ssl::detail::openssl_init<>> kKeepsOpenSslLoaded;

// The addresses of the wanted family, or all of them when it has none.
std::deque<tcp::endpoint> ChooseEndpoints(const net::AddressList& list, uint32_t ip_protocol,
                                          uint16_t port) {
  std::deque<tcp::endpoint> endpoints;
  for (const net::IPEndPoint& entry : list.endpoints) {
    tcp::endpoint endpoint;
    auto size = static_cast<socklen_t>(endpoint.capacity());
    if (net::IPEndPoint(entry.address(), port).ToSockAddr(endpoint.data(), &size)) {
      endpoints.push_back(endpoint);
    }
  }
  const auto unwanted = [ip_protocol](const tcp::endpoint& endpoint) {
    return ip_protocol == (endpoint.address().is_v4() ? kIPv6 : kIPv4);
  };
  if (!std::ranges::all_of(endpoints, unwanted)) std::erase_if(endpoints, unwanted);
  return endpoints;
}

// Asio's own descriptors would be inherited by the host's child processes.
std::error_code Open(tcp::socket& socket, const tcp& protocol) {
  std::error_code error;
  socket.close(error);
  win::ScopedHandle descriptor(::socket(protocol.family(), SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!descriptor.IsValid()) return {errno, std::system_category()};
  socket.assign(protocol, descriptor.Get(), error);
  if (error) return error;
  std::ignore = descriptor.Take();
  socket.set_option(tcp::no_delay(true), error);
  return error;
}

}  // namespace

AsioTLSSocket::Impl::Impl(std::weak_ptr<AsioTLSSocket> socket, LinkAddress address)
    : socket_(std::move(socket)),
      address_(std::move(address)),
      tls_context_(SSL_CTX_new_ex(kbase::GetOpenSslContext(), nullptr, TLS_client_method())) {}

void AsioTLSSocket::Impl::Run() {
  try {
    const auto until_ended = asio::make_work_guard(io_);
    asio::post(io_, Step(&Impl::Begin));
    io_.run();
  } catch (const std::exception& error) {
    KLOG_ERR("[AsioTLSSocket] io_context run exception: {0}", error.what());
    if (const auto socket = socket_.lock()) Fail(connected_ ? kNetError : kConnectFailed);
  }
  resolution_.reset();
  if (!stream_) return;
  Error ignored;
  stream_->next_layer().shutdown(tcp::socket::shutdown_both, ignored);
  stream_->next_layer().close(ignored);
}

void AsioTLSSocket::Impl::End() {
  Silence();
  io_.stop();
}

void AsioTLSSocket::Impl::StartTimer(asio::steady_timer& timer, int64_t delay_ms,
                                     void (Impl::*step)()) {
  timer.expires_after(std::chrono::milliseconds(delay_ms));
  timer.async_wait([&timer, fire = Step(step)](Error cancelled) {
    // A wait that had ended already is not cancelled by a stop or a restart.
    if (!cancelled && timer.expiry() <= asio::steady_timer::clock_type::now()) fire();
  });
}

void AsioTLSSocket::Impl::StopTimer(asio::steady_timer& timer) {
  timer.expires_at(asio::steady_timer::time_point::max());
}

void AsioTLSSocket::Impl::Fail(uint32_t code, bool timeout) {
  if (!silenced_) socket_.lock()->RaiseDisconnect(code, timeout);
}

void AsioTLSSocket::Impl::Begin() {
  SetUpTls();
  StartTimer(connect_timer_, address_.timeout_ms, &Impl::OnConnectTimeout);
  resolution_.emplace(address_.target, net::AddressFamily::kUnspecified, /*flags=*/0,
                      [this](int result, const net::AddressList& list) {
                        asio::post(io_, std::bind_front(Step(&Impl::OnResolved), result, list));
                      });
}

// Reading the system's authorities takes tens of milliseconds, which the core thread is spared.
void AsioTLSSocket::Impl::SetUpTls() {
  Error error;
  tls_context_.set_default_verify_paths(error);
  if (error) {
    KLOG_WAR("[AsioTLSSocket] set default verify paths failed: {0}", error.message());
  }
  const std::string ca_file = ChooseCAFile();
  if (!ca_file.empty()) tls_context_.load_verify_file(ca_file, error);
  if (!ca_file.empty() && error) {
    KLOG_ERR("[AsioTLSSocket] load CA file failed, path: {0}, error: {1}", ca_file,
             error.message());
  }

  stream_.emplace(io_, tls_context_);
  if (!server_name().empty()) {
    SSL_set_tlsext_host_name(stream_->native_handle(), server_name().c_str());
  }
  stream_->set_verify_mode(asio::ssl::verify_peer);
  if (GlobalConfig::GetInstance()->skipHostCertCheck) {
    stream_->set_verify_callback([](bool, asio::ssl::verify_context&) { return true; });
  } else {
    stream_->set_verify_callback(
        asio::ssl::host_name_verification(server_name().empty() ? address_.target : server_name()));
  }
}

const std::string& AsioTLSSocket::Impl::server_name() const {
  return address_.verify_domain.empty() ? address_.host : address_.verify_domain;
}

void AsioTLSSocket::Impl::OnResolved(int result, net::AddressList list) {
  endpoints_ = ChooseEndpoints(list, address_.ip_protocol, address_.port);
  if (!endpoints_.empty()) return ConnectNext();
  KLOG_ERR("[AsioTLSSocket] resolve failed, target: {0}, error: {1}", address_.target, result);
  Fail(kConnectFailed);
}

void AsioTLSSocket::Impl::ConnectNext() {
  if (const Error error = Open(stream_->next_layer(), endpoints_.front().protocol())) {
    return OnTcpConnected(error);
  }
  stream_->next_layer().async_connect(endpoints_.front(), Step(&Impl::OnTcpConnected));
}

void AsioTLSSocket::Impl::OnTcpConnected(Error error) {
  const tcp::endpoint endpoint = endpoints_.front();
  endpoints_.pop_front();
  if (error && !endpoints_.empty()) return ConnectNext();
  if (error) {
    KLOG_ERR("[AsioTLSSocket] TCP connect failed, endpoint: {0}, error: {1}",
             endpoint.address().to_string(), error.message());
    return Fail(kConnectFailed);
  }
  KLOG_APP("[AsioTLSSocket] TCP connected, endpoint: {0}:{1}", endpoint.address().to_string(),
           endpoint.port());
  KLOG_APP("[AsioTLSSocket] TLS handshake started, verify domain: {0}", server_name());
  stream_->async_handshake(asio::ssl::stream_base::client, Step(&Impl::OnHandshake));
}

void AsioTLSSocket::Impl::OnHandshake(Error error) {
  if (error) {
    KLOG_ERR("[AsioTLSSocket] TLS handshake failed, error: {0}", error.message());
    return Fail(kConnectFailed);
  }
  KLOG_APP("[AsioTLSSocket] TLS handshake succeeded");
  StopTimer(connect_timer_);
  connected_ = true;
  kiv_statistics::ReportLinkKeepException(address_.host, address_.port);
  if (const auto target = callback()) target->OnConnect(kNetSuccess);
  ReadMore();
}

void AsioTLSSocket::Impl::OnConnectTimeout() {
  KLOG_ERR("[AsioTLSSocket] client connection timeout while connection status is {0}",
           connected_ ? 1 : 0);
  Fail(kConnectFailed, /*timeout=*/true);
}

}  // namespace base::core
