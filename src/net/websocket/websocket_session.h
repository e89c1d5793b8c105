#pragma once

#include <atomic>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>

#include "net/websocket/websocket_handler.h"
#include "net/websocket/websocket_options.h"

struct lws;
struct lws_context;

namespace net {

// Joins one connection's fragments into messages, and writes its queue as the connection allows.
// Owned by a WebSockets. Only send and stop are for other threads than the service thread.
class WebSocketSession {
 public:
  // `wake` interrupts the service thread's wait. A `max_message_size` of 0 sets no limit.
  WebSocketSession(WebSocketHandler* handler, std::function<void()> wake,
                   size_t max_message_size = 0);
  virtual ~WebSocketSession();
  WebSocketSession(const WebSocketSession&) = delete;
  WebSocketSession& operator=(const WebSocketSession&) = delete;

  virtual void stop() = 0;

  // Messages wait until the connection is established.
  void send(WebSocketMessage&& message);

  // False when the message has outgrown its limit: it is dropped, and the connection must be
  // closed.
  bool onReceive(const void* data, size_t size, bool final_fragment, size_t remaining);
  // False when the connection has failed and must be closed.
  bool onWritable();

 protected:
  void requestWritableIfQueued();

  WebSocketHandler* handler_;  // Null once the handler has gone.
  lws* connection_ = nullptr;

 private:
  friend class WebSocketHandler;

  bool writeChunk();

  const std::function<void()> wake_;
  const size_t max_message_size_;
  WebSocketMessage receive_buffer_;

  std::mutex mutex_;
  std::deque<WebSocketMessage> send_queue_;
  size_t sent_ = 0;  // Of the front message's payload.
};

// A session that connects to a server.
class InitiatorSession final : public WebSocketSession {
 public:
  InitiatorSession(InitiatorHandler* handler, WebSocketConnectOptions options,
                   std::function<void()> wake);

  const WebSocketConnectOptions& options() const { return options_; }
  // The connection's socket, or -1.
  int descriptor() const;

  void connect(lws_context* context);
  void stop() override { stopped_ = true; }
  // Before each service pass: libwebsockets takes the request on its own thread only.
  void resumeSending();

  void onOpen();
  void onInitiatorConnectionError(const std::string& text);
  void onClose();

 private:
  enum class Phase { kIdle, kConnecting, kEstablished };

  InitiatorHandler* initiator() const { return static_cast<InitiatorHandler*>(handler_); }
  // False when it had ended already: libwebsockets tells of one ending in several ways.
  bool end();
  std::string description() const;

  const WebSocketConnectOptions options_;
  Phase phase_ = Phase::kIdle;
  std::atomic<bool> stopped_ = false;
};

}  // namespace net
