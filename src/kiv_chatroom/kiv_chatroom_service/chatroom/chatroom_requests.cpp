/*
 * Turns each request into the bytes of its body. Some bodies are positional, so the order of the
 * push and marshal calls is the wire layout; others are a Property, where each value stands under
 * its tag and numbers travel as text. Nested parts such as Notification write themselves in place.
 * Some optional fields are left out when empty.
 */
#include "kiv_chatroom/kiv_chatroom_service/chatroom/chatroom_requests.h"

#include "extension/json/json_util.h"

// Several commands take their fields as a tag map. Those tags belong to the one command, and simply
// number its fields.
namespace kiv_chatroom::service {
namespace {

constexpr uint8_t kRoomLoginKind = 2;

// The form that flags take inside a tag map; positional bodies push them as one byte instead.
const char* FlagText(bool flag) { return flag ? "1" : "0"; }

}  // namespace

void Notification::marshal(kbase::Pack& pack) const { pack.push_uint8(wanted).push_varstr(ext); }

void ChatRoomAuthRequest::marshal(kbase::Pack& pack) const {
  // The kind byte has to precede the two maps, which follow without any separator of their own
  // here.
  pack.push_uint8(kRoomLoginKind);
  login.marshal(pack);
  client.marshal(pack);
}

void ChatRoomGetMembersRequest::marshal(kbase::Pack& pack) const {
  pack.push_uint8(type).push_uint64(offset).push_uint32(limit);
}

void ChatRoomGetMembersByTagRequest::marshal(kbase::Pack& pack) const {
  Property{{1, tag}, {2, std::to_string(offset)}, {3, std::to_string(limit)}}.marshal(pack);
}

void ChatRoomGetTheMembersRequest::marshal(kbase::Pack& pack) const {
  // The count goes first, so an empty list still sends a 0.
  pack.push_varint(static_cast<uint32_t>(accounts.size()));
  for (const std::string& account : accounts) pack.push_varstr(account);
}

void ChatRoomGetMsgHistoryRequest::marshal(kbase::Pack& pack) const {
  pack.push_uint64(start).push_uint32(limit).push_uint8(reverse);
  // Without types the body ends after the reverse flag, with not even a count of 0.
  if (types.empty()) return;
  pack.push_varint(static_cast<uint32_t>(types.size()));
  // Widened with its sign: -1 is sent as 64 set bits.
  for (const int64_t type : types) pack.push_uint64(static_cast<uint64_t>(type));
}

void ChatRoomGetMsgHistoryByTagsRequest::marshal(kbase::Pack& pack) const {
  // The page's fields are copied under tags; its own marshal(), which writes the positional form,
  // is not used. Tag 2 is reserved for the types.
  Property query{{1, tags},
                 {3, std::to_string(page.start)},
                 {4, std::to_string(end)},
                 {5, std::to_string(page.limit)},
                 {6, FlagText(page.reverse)}};
  if (!page.types.empty()) {
    Json::Value types;
    // The types travel as one JSON array in text, so 1 and 5 become "[1,5]". With no types, tag 2
    // is absent.
    for (const int32_t type : page.types) types.append(type);
    query.put_string(2, kbase::ToCompactJson(types));
  }
  query.marshal(pack);
}

void ChatRoomSetMemberAttributeRequest::marshal(kbase::Pack& pack) const {
  pack.push_varstr(account).push_uint32(attribute).push_uint8(set).push_uint32(value);
  pack.push_varstr(notify_ext);
}

void ChatRoomKickMemberRequest::marshal(kbase::Pack& pack) const {
  pack.push_varstr(account).push_varstr(notify_ext);
}

void ChatRoomTempMuteRequest::marshal(kbase::Pack& pack) const {
  pack.push_varstr(account).push_uint64(duration);
  notification.marshal(pack);
}

void ChatRoomTempMuteByTagRequest::marshal(kbase::Pack& pack) const {
  // The cast keeps the low 32 bits: a duration of 4,294,967,297 is sent as "1".
  Property query{{1, tag},
                 {2, std::to_string(static_cast<uint32_t>(duration))},
                 {3, FlagText(notification.wanted)},
                 {4, notification.ext}};
  // Tag 5 is present only when there is something in it.
  if (!notify_tags.empty()) query.put_string(5, notify_tags);
  query.marshal(pack);
}

void UpdateRoomInfoRequest::marshal(kbase::Pack& pack) const {
  room.marshal(pack);
  notification.marshal(pack);
  anti_spam.marshal(pack);
}

void UpdateMyRoomRoleRequest::marshal(kbase::Pack& pack) const {
  member.marshal(pack);
  notification.marshal(pack);
  pack.push_uint8(need_save);
  anti_spam.marshal(pack);
}

void UpdateLocationRequest::marshal(kbase::Pack& pack) const {
  Property location;
  uint32_t tag = 0;
  // Incrementing before use gives x tag 1, y tag 2, z tag 3 and distance tag 4, so the order of
  // this list fixes the meaning of the tags.
  for (const float value : {x, y, z, distance}) location.put_double(++tag, value);
  location.marshal(pack);
}

void UpdateTagsRequest::marshal(kbase::Pack& pack) const {
  const Property update{
      {1, tags}, {2, notify_tags}, {3, FlagText(notification.wanted)}, {4, notification.ext}};
  update.marshal(pack);
}

void QueueOfferRequest::marshal(kbase::Pack& pack) const {
  pack.push_varstr(key).push_varstr(value).push_uint8(transient);
  // The owner comes last, so leaving it out does not shift the other fields.
  if (!owner.empty()) pack.push_varstr(owner);
}

void QueueBatchUpdateRequest::marshal(kbase::Pack& pack) const {
  // Nothing at all is written for an empty map, not even the notification.
  if (elements.empty()) return;
  pack.push_varint(static_cast<uint32_t>(elements.size()));
  // Each text goes as far as its first zero byte.
  for (const auto& [key, value] : elements) {
    pack.push_varstr(key.c_str()).push_varstr(value.c_str());
  }
  notification.marshal(pack);
}

void HighPriorityMsgAckRequest::marshal(kbase::Pack& pack) const {
  Property{{1, client_id}, {2, std::to_string(room_id)}}.marshal(pack);
}

}  // namespace kiv_chatroom::service
