/*
 * Unlinks a dying handler from its session, which then goes on without one, forwards outgoing
 * messages to the session, and by default lets every message be queued.
 */
#include "net/websocket/websocket_handler.h"

#include <utility>

#include "net/websocket/websocket_session.h"

namespace net {

WebSocketHandler::~WebSocketHandler() {
  if (session_) session_->handler_ = nullptr;
}

void WebSocketHandler::send(WebSocketMessage&& message) {
  if (session_) session_->send(std::move(message));
}

bool WebSocketHandler::getText(std::string& text) {
  text.clear();
  return false;
}

bool WebSocketHandler::canQueue(WebSocketSession*, const std::deque<WebSocketMessage>&) {
  return true;
}

}  // namespace net
