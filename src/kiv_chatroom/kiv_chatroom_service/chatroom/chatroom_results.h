// What the chat-room service reports: the events of a room and the results of requests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/basics/property_list.h"
#include "kiv_chatroom/kiv_chatroom_service/result.h"

namespace kiv_chatroom::service {

using base::core::Property;

enum class EnterStep : int { kInit = 1, kConnecting = 2, kConnected = 3, kLogin = 5 };

// Why step kConnected failed.
enum class LinkFailure { kNone, kKicked, kConnectFailed, kNoAddress };

// The server may send values that are not listed.
enum class ChatRoomExitReason : int32_t {
  kNormal = 0,
  kRoomInvalid = 1,
  kKickedByManager = 2,
  kLoggedInElsewhere = 3,
  kLinkError = 4,
  kBlacklisted = 5,
  kRetry = 1000,  // The library's own: the link is closed for a relogin.
};

const char* ExitReasonToString(ChatRoomExitReason reason);

struct EnterChatRoomParam : ChatRoomCallbackBaseParam {
  EnterStep step = EnterStep::kInit;
  LinkFailure link_failure = LinkFailure::kNone;
  std::string link_host;
  uint16_t link_port = 0;
  Property room_info;
  Property my_info;
};

struct ExitChatRoomParam : ChatRoomCallbackBaseParam {
  // Reads a kick.
  void unmarshal(const kbase::Unpack& body);

  ChatRoomExitReason reason = ChatRoomExitReason::kNormal;
  std::string ext;
};

struct SendChatRoomMsgAckParam : ChatRoomCallbackBaseParam {
  void unmarshal(const kbase::Unpack& body) { message.unmarshal(body); }

  Property message;
  uint16_t serial = 0;
};

struct ReceiveChatRoomMsgParam : ChatRoomCallbackBaseParam {
  Property message;
};

struct ReceiveChatRoomMsgsParam : ChatRoomCallbackBaseParam {
  std::vector<Property> messages;
};

struct ReceiveChatRoomTagsChangedParam : ChatRoomCallbackBaseParam {
  void unmarshal(const kbase::Unpack& body);

  std::string tags;
};

struct HeartPingTimeoutParam {
  std::string address;
  uint32_t port = 0;
  int64_t room_id = 0;
  uint32_t max_count = 0;
  uint32_t count = 0;
};

struct GetChatRoomInfoParam : ChatRoomCallbackBaseParam {
  void unmarshal(const kbase::Unpack& body) { room_info.unmarshal(body); }

  Property room_info;
};

struct GetMembersParam : ChatRoomCallbackBaseParam {
  void unmarshal(const kbase::Unpack& body) { members = base::core::PopPropertyList(body); }

  std::vector<Property> members;
};

struct GetMembersCountByTag : ChatRoomCallbackBaseParam {
  void unmarshal(const kbase::Unpack& body) { count = body.pop_uint32(); }

  uint64_t count = 0;
};

struct GetMsgHistoryParam : ChatRoomCallbackBaseParam {
  void unmarshal(const kbase::Unpack& body) { messages = base::core::PopPropertyList(body); }

  std::vector<Property> messages;
};

struct SetMemberAttributeParam : ChatRoomCallbackBaseParam {
  void unmarshal(const kbase::Unpack& body) { member.unmarshal(body); }

  Property member;
};

struct TempMuteParam : ChatRoomCallbackBaseParam {
  void unmarshal(const kbase::Unpack& body) { duration = body.pop_uint64(); }

  std::string account;
  uint64_t duration = 0;  // The request's, unless the server granted the mute.
};

struct TempMuteByTagParam : ChatRoomCallbackBaseParam {
  void unmarshal(const kbase::Unpack& body) { duration = static_cast<uint32_t>(body.pop_uint64()); }

  std::string tag;
  uint32_t duration = 0;
};

struct QueueElement {
  void unmarshal(const kbase::Unpack& body);

  std::string key;
  std::string value;
};

struct QueuePollParam : ChatRoomCallbackBaseParam {
  void unmarshal(const kbase::Unpack& body) { element.unmarshal(body); }

  QueueElement element;
};

struct QueueListParam : ChatRoomCallbackBaseParam {
  void unmarshal(const kbase::Unpack& body);

  std::vector<QueueElement> elements;
};

struct QueueBatchUpdateParam : ChatRoomCallbackBaseParam {
  void unmarshal(const kbase::Unpack& body);

  std::vector<std::string> keys;
};

}  // namespace kiv_chatroom::service
