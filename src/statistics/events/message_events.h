// The events that follow a message from its sender's call to its receiver's callback. Times are the
// server clock's milliseconds.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "statistics/stat_event.h"

namespace kiv_statistics {

// Where a message goes, which decides the member that names its target.
enum class ConversationType : uint32_t { kPeer = 0, kTeam = 1, kChatroom = 4, kSuperTeam = 5 };

// What a sender tells the receivers about its side, in the message's client extension.
struct MsgSenderTimes {
  // {"statistics":{...}} as compact JSON, with a final line feed.
  std::string ToClientExtension() const;
  // False when the text is no object with "statistics". The text is another client's, so a time
  // that is missing or of the wrong kind reads as 0.
  bool ReadClientExtension(std::string_view text);

  uint64_t api_calling_time = 0;
  uint64_t send_time = 0;
  uint64_t attach_upload_duration = 0;
};

// Lasts from the send until the acknowledgement.
struct StatEventMsgSend : StatEvent {
  StatEventMsgSend() : StatEvent("msgSend") {}
  Json::Value ToJson() const override;

  std::string msg_id;
  std::string client_id;
  MsgSenderTimes sender_times;
  uint64_t msg_time = 0;
  uint64_t api_callback_time = 0;
  ConversationType type = ConversationType::kPeer;
  std::string target;  // The peer or the team.
  int64_t room_id = 0;
  int32_t result = 0;
  std::string fail_reason;
};

// Starts when the message arrives. The base's user id is the receiver.
struct StatEventMsgReceive : StatEvent {
  StatEventMsgReceive() : StatEvent("msgReceive") { priority = kLowPriority; }
  Json::Value ToJson() const override;
  // The echo of one's own message is not reported.
  bool IsReady() const override { return start_time != 0 && from_account != user_id; }
  bool UseServerTimeOnly() const override { return true; }

  uint64_t msg_id = 0;
  std::string client_id;
  MsgSenderTimes sender_times;
  uint64_t server_time = 0;
  uint64_t callback_time = 0;
  uint64_t pre_handle_time = 0;
  ConversationType type = ConversationType::kPeer;
  std::string from_account;
  std::string tid;
  uint64_t room_id = 0;
  uint32_t result = 200;
  std::string fail_reason;
};

}  // namespace kiv_statistics
