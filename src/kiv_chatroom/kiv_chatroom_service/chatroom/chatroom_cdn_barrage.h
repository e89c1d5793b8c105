#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/basics/guarded.h"
#include "kiv_chatroom/kiv_chatroom_service/chatroom/chatroom_results.h"

namespace kiv_chatroom::service {

// Where and how often a room's messages are published for content delivery.
struct CDNInfo {
  // Takes over the fields that the server's record holds, and notes when that was.
  void Apply(const Property& record, uint64_t now_ms);

  bool enabled = false;
  std::vector<std::string> urls;
  uint64_t timestamp = 0;         // Server time, in milliseconds, at `receive_time`.
  uint32_t polling_interval = 0;  // Seconds.
  uint32_t decrypt_type = 0;
  std::string decrypt_key;       // Base64.
  uint32_t polling_timeout = 0;  // Milliseconds.
  uint64_t receive_time = 0;     // Monotonic milliseconds.
};

// Pulls a room's messages from content delivery, on kCdnThread. The chat-room service owns it.
class ChatroomCDNBarrage {
 public:
  // May be called on any thread, also while the service goes.
  using MessageCallback = std::function<void(std::vector<ReceiveChatRoomMsgParam>)>;

  ChatroomCDNBarrage(int64_t room_id, MessageCallback on_messages)
      : room_id_(room_id), on_messages_(std::move(on_messages)) {}

  // Any thread.
  CDNInfo GetCDNInfo() const { return info_.load(); }
  void UpdateCDNInfo(CDNInfo info) { info_ = std::move(info); }

  // The server time of a message that came over the link; 0 when it has none. Core thread.
  void OnLinkMessageTime(uint64_t message_time);

 private:
  const int64_t room_id_;
  const MessageCallback on_messages_;
  base::core::Guarded<CDNInfo> info_;
};

}  // namespace kiv_chatroom::service
