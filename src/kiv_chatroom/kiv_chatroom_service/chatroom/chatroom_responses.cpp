/*
 * Reads the bodies of replies and pushes field by field, in the order of the wire, and gives the
 * reasons for leaving a room a text. Each read moves on through the same body, so the order of the
 * calls matters.
 */
#include "kiv_chatroom/kiv_chatroom_service/chatroom/chatroom_responses.h"

#include <string_view>

namespace kiv_chatroom::service {

const char* ExitReasonToString(ChatRoomExitReason reason) {
  switch (reason) {
    case ChatRoomExitReason::kNormal:
      return "normal exit";
    case ChatRoomExitReason::kRoomInvalid:
      return "room invalid";
    case ChatRoomExitReason::kKickedByManager:
      return "kicked by manager";
    case ChatRoomExitReason::kLoggedInElsewhere:
      return "multisopt login";
    case ChatRoomExitReason::kLinkError:
      return "link error";
    case ChatRoomExitReason::kBlacklisted:
      return "in blacklist";
    case ChatRoomExitReason::kRetry:
      return "retry";
  }
  // Reached by values outside the enumeration, which a cast from the wire can produce.
  return "undefined";
}

void ChatRoomAuthResponse::unmarshal(const kbase::Unpack& body) {
  room_info.unmarshal(body);
  my_info.unmarshal(body);
  // Checked first because reading from a finished body would throw.
  if (!body.empty()) cdn_info.emplace().unmarshal(body);
}

void ChatRoomKickResponse::unmarshal(const kbase::Unpack& body) {
  reason = static_cast<ChatRoomExitReason>(body.pop_uint32());
  const std::string_view text = body.pop_varstr_view();
  // Cuts at the first zero byte; without one, find() yields npos and the whole text is kept.
  ext = text.substr(0, text.find('\0'));
}

void ChatRoomTagsChanged::unmarshal(const kbase::Unpack& body) {
  constexpr uint32_t kTagsTag = 1;
  Property change;
  change.unmarshal(body);
  tags = change.get_string(kTagsTag);
}

void QueueElement::unmarshal(const kbase::Unpack& body) {
  key = body.pop_varstr();
  value = body.pop_varstr();
}

// The server sends the elements in groups, which mean nothing to the application.
void QueueListResponse::unmarshal(const kbase::Unpack& body) {
  // Flattens the groups: two groups of 2 and 1 elements give three entries, in the order of
  // arrival.
  for (uint32_t groups = body.pop_varint(); groups > 0; --groups) {
    for (uint32_t left = body.pop_varint(); left > 0; --left) {
      elements.emplace_back().unmarshal(body);
    }
  }
}

void QueueBatchUpdateResponse::unmarshal(const kbase::Unpack& body) {
  // An empty body means no keys; reading a count from it would throw.
  if (body.empty()) return;
  for (uint32_t left = body.pop_varint(); left > 0; --left) keys.push_back(body.pop_varstr());
}

}  // namespace kiv_chatroom::service
