#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/cdn/cdn_environment.h"
#include "core_basics/guarded.h"
#include "extension/callback/weak_callback.h"
#include "kiv_chatroom/kiv_chatroom_service/cdn/cdn_info.h"
#include "kiv_chatroom/kiv_chatroom_service/chatroom/chatroom_results.h"

namespace kiv_chatroom::service {

struct CDNReply;

// The messages of one reply of content delivery. Their pending delivery goes with the cell. It
// stands outside its puller because std::optional needs its initialisers before the puller ends.
struct CDNMessagesCell : kbase::SupportWeakCallback {
  std::vector<base::core::Property> messages;
  size_t delivered = 0;
  uint64_t interval_ms = 0;
  uint64_t next_due_ms = 0;
};

// Pulls a room's messages from content delivery and hands them on one by one, spread evenly over
// the time that their reply names. It works on its environment's thread, which is kCdnThread.
//
// The chat-room service holds it by std::shared_ptr and may let go on any thread: posted work holds
// it weakly, and keeps it alive while it runs.
class ChatroomCDNBarrage : public std::enable_shared_from_this<ChatroomCDNBarrage> {
 public:
  // Called with one message at a time, on the puller's thread, also while the service goes.
  using MessageCallback = std::function<void(std::vector<ReceiveChatRoomMsgParam>)>;

  ChatroomCDNBarrage(int64_t room_id, MessageCallback on_messages);
  ChatroomCDNBarrage(int64_t room_id, MessageCallback on_messages,
                     std::shared_ptr<base::core::CdnEnvironment> environment);

  // Any thread.
  CDNInfo GetCDNInfo() const { return info_.load(); }
  // Starts, restarts or stops the polling. A change drops the messages that still wait. Any thread.
  void UpdateCDNInfo(CDNInfo info);

  // The server time of a message that came over the link; 0 when it has none. Core thread.
  void OnLinkMessageTime(uint64_t message_time);

 private:
  // Runs the task on the puller's thread unless the puller has gone, so it may capture `this`.
  void Post(std::function<void()> task, uint64_t delay_ms = 0);

  void StartPolling();
  void ScheduleTick(uint32_t interval_seconds);
  void Pull(int attempt);
  void HandleResponse(int attempt, const base::core::CdnResponse& response);
  void ApplyTimings(const CDNReply& reply);
  void SetServerTime(CDNInfo& info, uint64_t server_time) const;

  void Spread(std::vector<Property> messages, uint32_t seconds);
  void ScheduleDelivery();
  void DeliverNext();

  const int64_t room_id_;
  const MessageCallback on_messages_;
  const std::shared_ptr<base::core::CdnEnvironment> environment_;
  base::core::Guarded<CDNInfo> info_;

  // The puller's thread only.
  kbase::WeakCallbackFlag polling_flag_;
  size_t next_url_ = 0;
  std::optional<CDNMessagesCell> cell_;
};

}  // namespace kiv_chatroom::service
