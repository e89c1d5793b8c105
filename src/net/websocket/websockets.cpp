/*
 * Runs one libwebsockets context for its sessions and turns the library's C callbacks into calls
 * on them. Connect collects sessions, Start builds the context and connects them, and each Service
 * call first lets the sessions ask for a writeable callback and then gives libwebsockets a turn,
 * in which Callbacks::Dispatch runs. Stop and a session's send reach a waiting Service through
 * Wake. mutex_ guards context_ and sessions_ against those other threads. It must not be held
 * where libwebsockets may call back, since a handler that sends would lock it again in Wake.
 */
#include "net/websocket/websockets.h"

#include <libwebsockets.h>
#include <openssl/ssl.h>

#include <algorithm>
#include <csignal>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "base/no_destructor.h"
#include "extension/log/log.h"
#include "net/websocket/websocket_session.h"
#include "net/websocket/websocket_tls.h"
#include "platform/signal_mask.h"

namespace net {
namespace {

constexpr size_t kReceiveBufferSize = 4096;
// Beside the sessions' own: the wake-up event and a listener.
constexpr unsigned kSpareDescriptors = 8;
constexpr uint32_t kMillisecondsPerSecond = 1000;
constexpr std::string_view kRefusedExtensions[] = {"deflate-stream", "deflate-frame",
                                                   "x-google-mux"};

void EmitLog(int level, const char* line) {
  KLOG_PRO("[WebSockets][{0}] {1}", level, line ? line : "");
}

// Making a context sets process-wide state, and makes the process ignore SIGPIPE. That is for the
// host to decide, so its choice is put back.
lws_context* CreateContextAsGuest(const lws_context_creation_info& info) {
  static base::NoDestructor<std::mutex> mutex;
  // Without the lock, a second caller could read SIGPIPE while the first has it ignored, take that
  // for the host's choice, and put it back last.
  std::lock_guard lock(*mutex);
  struct sigaction of_host {};
  sigaction(SIGPIPE, nullptr, &of_host);
  lws_context* const context = lws_create_context(&info);
  sigaction(SIGPIPE, &of_host, nullptr);
  return context;
}

}  // namespace

// What libwebsockets and OpenSSL call.
struct WebSockets::Callbacks {
  static constexpr int kGoOn = 0;
  static constexpr int kRefuse = 1;

  // Exceptions must not pass through the C frames of libwebsockets, so a std::exception becomes
  // kRefuse, as if the event had failed.
  static int callback(lws* connection, lws_callback_reasons reason, void* user, void* input,
                      size_t size) noexcept {
    if (!user) return kGoOn;
    try {
      KLOG_PRO("[WebSockets::callback] reason: {0}", reason);
      return Dispatch(connection, reason, user, static_cast<const char*>(input), size);
    } catch (const std::exception&) {
      return kRefuse;
    }
  }

  // For some reasons `user` is an object of OpenSSL's, and not the session.
  static int Dispatch(lws* connection, lws_callback_reasons reason, void* user, const char* input,
                      size_t size) {
    // A lambda, so that user is cast only in the cases where it is a session.
    const auto session = [user] { return static_cast<InitiatorSession*>(user); };
    switch (reason) {
      case LWS_CALLBACK_OPENSSL_LOAD_EXTRA_CLIENT_VERIFY_CERTS:
        SetUpTls(static_cast<SSL_CTX*>(user), OwnerOf(connection));
        return kGoOn;
      case LWS_CALLBACK_CLIENT_CONNECTION_ERROR:
        session()->onInitiatorConnectionError(input ? input : "");
        return kGoOn;
      case LWS_CALLBACK_CLIENT_ESTABLISHED:
        session()->onOpen();
        return kGoOn;
      case LWS_CALLBACK_CLOSED:
      case LWS_CALLBACK_WSI_DESTROY:
      case LWS_CALLBACK_WS_PEER_INITIATED_CLOSE:
      case LWS_CALLBACK_CLIENT_CLOSED:
        OwnerOf(connection).running_ = false;
        // onClose must come before stop: it reads stopped_ to tell a connection that failed early
        // from one that was stopped. Several of these reasons may arrive for one connection; the
        // session reports the first.
        session()->onClose();
        session()->stop();
        return kGoOn;
      case LWS_CALLBACK_CLIENT_RECEIVE:
        return session()->onReceive(input, size, lws_is_final_fragment(connection),
                                    lws_remaining_packet_payload(connection))
                   ? kGoOn
                   : kRefuse;
      case LWS_CALLBACK_CLIENT_WRITEABLE:
        return session()->onWritable() ? kGoOn : kRefuse;
      case LWS_CALLBACK_CLIENT_CONFIRM_EXTENSION_SUPPORTED:
        // The list holds string_views, so the name is compared by content and not by pointer. A
        // refused extension is not offered to the server.
        return input && std::ranges::count(kRefusedExtensions, input) ? kRefuse : kGoOn;
      default:
        return kGoOn;
    }
  }

  static WebSockets& OwnerOf(lws* connection) {
    return *static_cast<WebSockets*>(lws_context_user(lws_get_context(connection)));
  }

  static void SetUpTls(SSL_CTX* context, WebSockets& owner) {
    TrustCertificates(context, owner.options_.ca_text);
    // This takes the place of OpenSSL's own call to X509_verify_cert, so VerifyServer has to see
    // that the chain is checked.
    SSL_CTX_set_cert_verify_callback(context, VerifyServer, &owner);
  }

  static int VerifyServer(X509_STORE_CTX* store, void* owner) noexcept {
    // OpenSSL passes just the store, so the session is found through its SSL object and that
    // object's socket. Without a match the result is 0, and verification fails.
    const auto* const tls = static_cast<const SSL*>(
        X509_STORE_CTX_get_ex_data(store, SSL_get_ex_data_X509_STORE_CTX_idx()));
    const auto& sessions = static_cast<WebSockets*>(owner)->sessions_;
    const auto session =
        std::ranges::find(sessions, SSL_get_fd(tls), &InitiatorSession::descriptor);
    return session != sessions.end() && VerifyWebSocketServer(store, (*session)->options());
  }
};

WebSockets::WebSockets(int32_t port) : port_(port) {
  static std::once_flag once;
  // The log level and its sink belong to the whole process, so the first instance sets them for
  // all.
  std::call_once(once, lws_set_log_level, LLL_ERR | LLL_WARN | LLL_NOTICE | LLL_INFO, EmitLog);
}

WebSockets::~WebSockets() { DestroyContext(); }

void WebSockets::Connect(InitiatorHandler* handler, const WebSocketConnectOptions& options) {
  ThrowIfStarted();
  options_ = options;
  auto session = std::make_unique<InitiatorSession>(handler, options, [this] { Wake(); });
  std::lock_guard lock(mutex_);
  // Locked because Stop may walk the list from another thread.
  sessions_.push_back(std::move(session));
}

void WebSockets::Start() {
  ThrowIfStarted();
  lws_context* const context = CreateContext();
  if (!context) throw std::runtime_error("Error creating lwss context");
  {
    std::lock_guard lock(mutex_);
    context_ = context;
  }
  // Set before connecting: a session that closes during connect clears it, and setting it
  // afterwards would hide that from Service.
  running_ = true;
  const platform::ScopedDiscardSigpipe no_sigpipe;
  for (const auto& session : sessions_) session->connect(context);
}

int32_t WebSockets::Service(int32_t timeout_ms) {
  if (!running_) return -1;
  for (const auto& session : sessions_) session->resumeSending();
  const platform::ScopedDiscardSigpipe no_sigpipe;
  return lws_service(context_, timeout_ms);
}

void WebSockets::Stop() {
  running_ = false;
  {
    std::lock_guard lock(mutex_);
    for (const auto& session : sessions_) session->stop();
  }
  // Wake locks mutex_ itself, so the block above must have released it.
  Wake();
}

void WebSockets::DestroyContext() {
  Stop();
  std::unique_lock lock(mutex_);
  // Taking the pointer away under the lock keeps Wake off a context that is being destroyed, and
  // makes a second call, such as the destructor's, do nothing more. The lock is dropped before the
  // destruction, which runs close callbacks into handlers that may send.
  lws_context* const context = std::exchange(context_, nullptr);
  lock.unlock();
  if (!context) return;
  const platform::ScopedDiscardSigpipe no_sigpipe;
  lws_context_destroy(context);
}

lws_context* WebSockets::CreateContext() {
  protocols_.clear();
  for (const auto& session : sessions_) {
    // The name is borrowed from the session's own options, which stay in place when sessions_
    // grows. The list is a member because the context uses it after this method returns.
    protocols_.push_back({.name = session->options().protocol.c_str(),
                          .callback = Callbacks::callback,
                          .rx_buffer_size = kReceiveBufferSize});
  }
  // An empty entry marks the end of the list.
  protocols_.push_back({});

  lws_context_creation_info info{};
  info.protocols = protocols_.data();
  info.port = port_;
  info.options = options_.use_tls ? LWS_SERVER_OPTION_DO_SSL_GLOBAL_INIT : 0;
  info.user = this;
  if (!options_.ca_file.empty()) info.client_ssl_ca_filepath = options_.ca_file.c_str();
  // The division rounds down: 2500 ms becomes 2 seconds.
  info.timeout_secs = options_.connect_timeout_ms / kMillisecondsPerSecond;
  info.connect_timeout_secs = info.timeout_secs;
  // Otherwise its tables are sized for all that the process may open: megabytes for each link.
  if (port_ == kNoListeningPort) {
    // A single session gives 1 + 8 = 9 descriptors.
    info.fd_limit_per_thread = static_cast<unsigned>(sessions_.size()) + kSpareDescriptors;
  }
  return CreateContextAsGuest(info);
}

void WebSockets::ThrowIfStarted() const {
  if (context_) throw std::runtime_error("Already started");
}

void WebSockets::Wake() {
  std::lock_guard lock(mutex_);
  if (context_) lws_cancel_service(context_);
}

}  // namespace net
