/*
 * Carries messages between a handler and a libwebsockets connection. Outgoing ones enter a queue
 * from any thread through send; the service thread asks for a writeable callback, in which
 * onWritable cuts them into frames. Incoming pieces collect in receive_buffer_, which needs no
 * lock as only the service thread uses it, until onReceive can hand over a whole message.
 * InitiatorSession adds the life of a client connection: connect leaves kIdle, onOpen starts the
 * queue moving, and end returns to kIdle, so that one ending is reported once.
 */
#include "net/websocket/websocket_session.h"

#include <libwebsockets.h>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <utility>

#include "extension/log/log.h"

namespace net {
namespace {

static_assert(kWebSocketReservedBytes >= LWS_PRE);

constexpr size_t kMaxFramePayload = 5 * 1024 * 1024;
constexpr size_t kKeptReceiveCapacity = 128 * 1024;

int TlsFlags(const WebSocketConnectOptions& options) {
  int flags = 0;
  if (options.use_tls) flags |= LCCSCF_USE_SSL;
  if (options.allow_self_signed) flags |= LCCSCF_ALLOW_SELFSIGNED;
  if (options.skip_server_name_check) flags |= LCCSCF_SKIP_SERVER_CERT_HOSTNAME_CHECK;
  return flags;
}

void PrintLine(const std::string& line) {
  std::puts(line.c_str());
  std::fflush(stdout);
}

}  // namespace

WebSocketSession::WebSocketSession(WebSocketHandler* handler, std::function<void()> wake,
                                   size_t max_message_size)
    : handler_(handler), wake_(std::move(wake)), max_message_size_(max_message_size) {
  // A handler serves one session at a time: an earlier session loses it here and carries on
  // without a handler.
  if (handler->session_) handler->session_->handler_ = nullptr;
  handler->session_ = this;
}

WebSocketSession::~WebSocketSession() {
  if (handler_) handler_->session_ = nullptr;
}

void WebSocketSession::send(WebSocketMessage&& message) {
  if (message.size() <= kWebSocketReservedBytes) return;
  {
    std::lock_guard lock(mutex_);
    // canQueue runs under this lock, which is not recursive, so a handler must not call send from
    // it.
    if (!handler_ || !handler_->canQueue(this, send_queue_)) return;
    send_queue_.push_back(std::move(message));
  }
  // Called after the session's lock is released, because waking takes the lock of the owning
  // WebSockets.
  wake_();
}

// The buffer never exceeds a limit that is set, so the subtraction cannot wrap: with a limit of
// 100 and 90 bytes held, 10 more pass and 11 are refused.
bool WebSocketSession::onReceive(const void* data, size_t size, bool final_fragment,
                                 size_t remaining) {
  // A peer that never finishes its message must not have the host's memory for it.
  if (max_message_size_ != 0 && size > max_message_size_ - receive_buffer_.size()) {
    KLOG_ERR("[WebSockets] a message grew past {0} bytes, closing the connection",
             max_message_size_);
    receive_buffer_ = WebSocketMessage();
    return false;
  }
  const auto* const bytes = static_cast<const uint8_t*>(data);
  receive_buffer_.insert(receive_buffer_.end(), bytes, bytes + size);
  // One frame may arrive in several pieces, so the last frame is complete only when none of its
  // payload remains.
  if (!final_fragment || remaining != 0) return true;

  try {
    if (handler_) handler_->onMessage(this, receive_buffer_);
  } catch (const std::exception&) {
    // It costs that message only.
  }
  // clear keeps the capacity for the next message; a buffer that grew past 128 KiB gives its
  // memory back instead.
  if (receive_buffer_.capacity() > kKeptReceiveCapacity) receive_buffer_ = WebSocketMessage();
  receive_buffer_.clear();
  return true;
}

bool WebSocketSession::onWritable() {
  if (!connection_) return true;
  std::lock_guard lock(mutex_);
  while (!send_queue_.empty() && !lws_send_pipe_choked(connection_)) {
    if (!writeChunk()) return false;
    // libwebsockets still holds part of this write, and the next one has to wait until that has
    // left.
    if (lws_partial_buffered(connection_)) break;
  }
  if (!send_queue_.empty()) lws_callback_on_writable(connection_);
  return true;
}

// The header of a later chunk overwrites the end of the one before it, which has left by then.
bool WebSocketSession::writeChunk() {
  WebSocketMessage& message = send_queue_.front();
  const size_t unsent = message.size() - kWebSocketReservedBytes - sent_;
  // A payload of 12 MiB leaves as frames of 5, 5 and 2 MiB: the first is flagged as the start, the
  // last as the end. send admits no empty payload, so size is above zero.
  const size_t size = std::min(unsent, kMaxFramePayload);
  const auto kind = static_cast<lws_write_protocol>(
      lws_write_ws_flags(LWS_WRITE_BINARY, /*is_start=*/sent_ == 0, /*is_end=*/size == unsent));
  if (lws_write(connection_, &message[kWebSocketReservedBytes + sent_], size, kind) < 0) {
    return false;
  }
  sent_ += size;
  if (size == unsent) {
    send_queue_.pop_front();
    sent_ = 0;
  }
  return true;
}

void WebSocketSession::requestWritableIfQueued() {
  std::lock_guard lock(mutex_);
  if (connection_ && !send_queue_.empty()) lws_callback_on_writable(connection_);
}

// The base is initialised before options_, so it reads max_message_size before the options are
// moved away.
InitiatorSession::InitiatorSession(InitiatorHandler* handler, WebSocketConnectOptions options,
                                   std::function<void()> wake)
    : WebSocketSession(handler, std::move(wake), options.max_message_size),
      options_(std::move(options)) {}

int InitiatorSession::descriptor() const {
  return connection_ ? lws_get_socket_fd(connection_) : -1;
}

void InitiatorSession::connect(lws_context* context) {
  if (phase_ != Phase::kIdle) return;
  // Set before the call below, since callbacks may run inside it and end reports nothing for an
  // idle session.
  phase_ = Phase::kConnecting;
  stopped_ = false;

  lws_client_connect_info info{};
  info.context = context;
  info.address = options_.address.c_str();
  info.port = options_.port;
  info.path = options_.path.c_str();
  info.host = options_.host.c_str();
  info.origin = options_.origin.c_str();
  info.protocol = options_.protocol.empty() ? nullptr : options_.protocol.c_str();
  info.userdata = this;
  info.ssl_connection = TlsFlags(options_);
  // Set early: on a fast network the certificate is checked before the call returns.
  info.pwsi = &connection_;
  if (lws_client_connect_via_info(&info)) return;

  PrintLine("InitiatorSession::connectFailed to create connection handle: " + description());
  // If a callback has already reported this failure, end finds the session idle and this second
  // report is dropped.
  onInitiatorConnectionError("Failed to create connection handle");
}

void InitiatorSession::resumeSending() {
  if (phase_ == Phase::kEstablished && !stopped_) requestWritableIfQueued();
}

void InitiatorSession::onOpen() {
  phase_ = Phase::kEstablished;
  if (initiator()) initiator()->onOpen();
  resumeSending();
}

void InitiatorSession::onInitiatorConnectionError(const std::string& text) {
  if (!end()) return;
  PrintLine("InitiatorSession::onInitiatorConnectionError" + description() +
            ", error message: " + text);
  if (initiator()) initiator()->onError(text);
}

// To the handler, an ending before the handshake is done is an error, unless stop came first: then
// it hears onClose.
void InitiatorSession::onClose() {
  if (phase_ == Phase::kConnecting && !stopped_) {
    onInitiatorConnectionError("closed before established");
  } else if (end() && initiator()) {
    initiator()->onClose();
  }
}

bool InitiatorSession::end() {
  connection_ = nullptr;
  return std::exchange(phase_, Phase::kIdle) != Phase::kIdle;
}

std::string InitiatorSession::description() const {
  return (handler_ ? handler_->getName() : "") + " ws://" + options_.address + ":" +
         std::to_string(options_.port) + options_.path + " (protocol \"" + options_.protocol +
         "\")";
}

}  // namespace net
