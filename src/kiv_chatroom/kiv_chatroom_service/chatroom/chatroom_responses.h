// The bodies of the chat-room service's replies and pushes. Each reads its wire form with
// unmarshal(), which throws kbase::KException when the body ends early.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core_basics/property_list.h"

namespace kiv_chatroom::service {

using base::core::Property;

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

struct ChatRoomAuthResponse {
  void unmarshal(const kbase::Unpack& body);

  Property room_info;
  Property my_info;
  std::optional<Property> cdn_info;  // Absent when the reply ends before it.
};

struct ChatRoomKickResponse {
  void unmarshal(const kbase::Unpack& body);

  ChatRoomExitReason reason = ChatRoomExitReason::kNormal;
  std::string ext;
};

struct ChatRoomMsgResponse {
  void unmarshal(const kbase::Unpack& body) { message.unmarshal(body); }

  Property message;
};

struct ChatRoomCDNInfoChangeNotify {
  void unmarshal(const kbase::Unpack& body) { cdn_info.unmarshal(body); }

  Property cdn_info;
};

struct ChatRoomTagsChanged {
  void unmarshal(const kbase::Unpack& body);

  std::string tags;
};

struct ChatRoomGetInfoResponse {
  void unmarshal(const kbase::Unpack& body) { room_info.unmarshal(body); }

  Property room_info;
};

struct ChatRoomGetMembersResponse {
  void unmarshal(const kbase::Unpack& body) { members = base::core::PopPropertyList(body); }

  std::vector<Property> members;
};

struct ChatRoomGetMsgHistoryResponse {
  void unmarshal(const kbase::Unpack& body) { messages = base::core::PopPropertyList(body); }

  std::vector<Property> messages;
};

struct ChatRoomSetMemberAttributeResponse {
  void unmarshal(const kbase::Unpack& body) { member.unmarshal(body); }

  Property member;
};

struct QueueElement {
  void unmarshal(const kbase::Unpack& body);

  std::string key;
  std::string value;
};

struct QueuePollResponse {
  void unmarshal(const kbase::Unpack& body) { element.unmarshal(body); }

  QueueElement element;
};

struct QueueListResponse {
  void unmarshal(const kbase::Unpack& body);

  std::vector<QueueElement> elements;
};

struct QueueBatchUpdateResponse {
  void unmarshal(const kbase::Unpack& body);

  std::vector<std::string> keys;
};

}  // namespace kiv_chatroom::service
