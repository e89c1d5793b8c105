// What the chat-room service reports: the events of a room and the results of requests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kiv_chatroom/kiv_chatroom_service/chatroom/chatroom_responses.h"
#include "kiv_chatroom/kiv_chatroom_service/result.h"

namespace kiv_chatroom::service {

enum class EnterStep : int { kInit = 1, kConnecting = 2, kConnected = 3, kLogin = 5 };

// Why step kConnected failed: the number that the step's room information holds under
// kLinkFailureTag.
enum class LinkFailure : int32_t { kNone = -1, kKicked = 0, kConnectFailed = 1, kNoAddress = 2 };

struct EnterChatRoomParam : ChatRoomCallbackBaseParam {
  static constexpr uint32_t kLinkFailureTag = 0;

  EnterStep step = EnterStep::kInit;
  std::string link_host;
  uint16_t link_port = 0;
  Property room_info;
  Property my_info;
};

// After an exit that was asked for, the reason is kNormal and there is no text.
struct ExitChatRoomParam : ChatRoomCallbackBaseParam, ChatRoomKickResponse {};

struct SendChatRoomMsgAckParam : ChatRoomCallbackBaseParam, ChatRoomMsgResponse {
  uint16_t serial = 0;
};

struct ReceiveChatRoomMsgParam : ChatRoomCallbackBaseParam, ChatRoomMsgResponse {};

struct ReceiveChatRoomMsgsParam : ChatRoomCallbackBaseParam {
  std::vector<Property> messages;
};

struct ReceiveChatRoomTagsChangedParam : ChatRoomCallbackBaseParam, ChatRoomTagsChanged {};

struct HeartPingTimeoutParam {
  std::string address;
  uint32_t port = 0;
  int64_t room_id = 0;
  uint32_t max_count = 0;
  uint32_t count = 0;
};

// Replies without a body. The first is that of every such request but the kick.
using CloseChatRoomParam = ChatRoomCallbackBaseParam;
using KickChatRoomMemberParam = ChatRoomCallbackBaseParam;

struct GetChatRoomInfoParam : ChatRoomCallbackBaseParam, ChatRoomGetInfoResponse {};
struct GetMembersParam : ChatRoomCallbackBaseParam, ChatRoomGetMembersResponse {};
struct GetMsgHistoryParam : ChatRoomCallbackBaseParam, ChatRoomGetMsgHistoryResponse {};
struct SetMemberAttributeParam : ChatRoomCallbackBaseParam, ChatRoomSetMemberAttributeResponse {};
struct QueuePollParam : ChatRoomCallbackBaseParam, QueuePollResponse {};
struct QueueListParam : ChatRoomCallbackBaseParam, QueueListResponse {};
struct QueueBatchUpdateParam : ChatRoomCallbackBaseParam, QueueBatchUpdateResponse {};

struct GetMembersCountByTag : ChatRoomCallbackBaseParam {
  void unmarshal(const kbase::Unpack& body) { count = body.pop_uint32(); }

  uint64_t count = 0;
};

struct TempMuteParam : ChatRoomCallbackBaseParam {
  void unmarshal(const kbase::Unpack& body) { duration = body.pop_uint64(); }

  // The request's, but for the duration when the server granted the mute.
  std::string account;
  uint64_t duration = 0;
  int32_t notify = 0;
  std::string notify_ext;
};

struct TempMuteByTagParam : ChatRoomCallbackBaseParam {
  void unmarshal(const kbase::Unpack& body) { duration = static_cast<uint32_t>(body.pop_uint64()); }

  std::string tag;
  uint32_t duration = 0;
};

}  // namespace kiv_chatroom::service
