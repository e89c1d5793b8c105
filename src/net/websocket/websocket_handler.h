#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace net {

class WebSocketSession;

// Every outgoing message begins with this many bytes that are not sent: the frame header is built
// in them, which spares a copy.
inline constexpr size_t kWebSocketReservedBytes = 16;

using WebSocketMessage = std::vector<uint8_t>;

// The user's end of one session. Its events come on the thread that calls WebSockets::Service,
// Start or DestroyContext. It may be destroyed before its session on that thread, or while none of
// them runs.
class WebSocketHandler {
 public:
  WebSocketHandler() = default;
  virtual ~WebSocketHandler();
  WebSocketHandler(const WebSocketHandler&) = delete;
  WebSocketHandler& operator=(const WebSocketHandler&) = delete;

  // Any thread. A message with nothing behind its reserved bytes is dropped, as is any message
  // while there is no session.
  virtual void send(WebSocketMessage&& message);

  virtual std::string getName() const = 0;
  virtual bool getText(std::string& text);
  // One whole message, text or binary.
  virtual void onMessage(WebSocketSession* session, const WebSocketMessage& message) = 0;
  // Asked by send, with the session's lock held. False drops the message.
  virtual bool canQueue(WebSocketSession* session, const std::deque<WebSocketMessage>& queue);

 private:
  friend class WebSocketSession;

  WebSocketSession* session_ = nullptr;
};

// The handler of a session that we opened. A session ends with one onError or one onClose.
class InitiatorHandler : public WebSocketHandler {
 public:
  virtual void onOpen() {}
  // The connection could not be made.
  virtual void onError(const std::string& /*message*/) {}
  virtual void onClose() {}
};

}  // namespace net
