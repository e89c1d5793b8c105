#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "net/websocket/websocket_handler.h"
#include "net/websocket/websocket_options.h"

struct lws_context;
struct lws_protocols;

namespace net {

class InitiatorSession;

// One libwebsockets context and its sessions:
//
//   sockets->Connect(&handler, options);
//   sockets->Start();
//   while (sockets->Service(0) >= 0) {}
//   sockets->DestroyContext();
//
// Stop is for any thread. The others are called by one thread at a time.
class WebSockets {
 public:
  static constexpr int32_t kNoListeningPort = -1;

  explicit WebSockets(int32_t port);
  ~WebSockets();
  WebSockets(const WebSockets&) = delete;
  WebSockets& operator=(const WebSockets&) = delete;

  // Adds a session. The context takes its TLS, CA and time-out settings from the last one. Throws
  // std::runtime_error once started.
  void Connect(InitiatorHandler* handler, const WebSocketConnectOptions& options);
  // Makes the context and begins to connect. Throws std::runtime_error once started, and when
  // libwebsockets refuses.
  void Start();
  // Waits for events and handles them. libwebsockets keeps its own timers and ignores the time-out.
  // Negative after Stop and after a session has closed.
  int32_t Service(int32_t timeout_ms);
  // Also ends a Service that is waiting.
  void Stop();
  // Closes the connections, which their handlers hear of.
  void DestroyContext();

 private:
  struct Callbacks;

  lws_context* CreateContext();
  void ThrowIfStarted() const;
  void Wake();

  const int32_t port_;
  WebSocketConnectOptions options_;
  std::vector<lws_protocols> protocols_;
  std::atomic<bool> running_ = false;

  // Held to change these, and by other threads to read them.
  std::mutex mutex_;
  lws_context* context_ = nullptr;
  std::vector<std::unique_ptr<InitiatorSession>> sessions_;
};

}  // namespace net
