// The bodies of the chat-room service's requests. Each writes its wire form with marshal().
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core_basics/pack.h"
#include "core_basics/property.h"

namespace kiv_chatroom::service {

using base::core::Property;

// Whether the server tells the room about a change, and the text that goes with the notification.
struct Notification {
  // Writes the flag as one byte, then the text, which is sent even when `wanted` is false.
  void marshal(kbase::Pack& pack) const;

  bool wanted = false;
  std::string ext;
};

// Writes nothing, so the body stays empty. The aliases below are one and the same type, and the
// compiler does not tell them apart.
struct EmptyRequest {
  void marshal(kbase::Pack&) const {}
};
using ChatRoomGetInfoRequest = EmptyRequest;
using QueueListRequest = EmptyRequest;
using QueueDropRequest = EmptyRequest;

// A body of a single text. The aliases differ in what the text means, not in type, so mixing them
// up still compiles.
struct TextRequest {
  void marshal(kbase::Pack& pack) const { pack.push_varstr(text); }

  std::string text;
};
using ChatRoomCloseRequest = TextRequest;           // The extension of the notification.
using QueryMembersCountByTagRequest = TextRequest;  // The tag.
using QueuePollRequest = TextRequest;               // The key; empty for the first element.

using ChatRoomMsgRequest = Property;

// Two tag maps, sent after a byte that names the kind of login: first `login`, then `client`.
struct ChatRoomAuthRequest {
  void marshal(kbase::Pack& pack) const;

  Property login;
  Property client;
};

// Holds the fields alone; the request derived from it adds the wire form and no field of its own.
struct ChatRoomGetMembersParameters {
  uint8_t type = 0;
  uint64_t offset = 0;
  uint32_t limit = 0;
};

struct ChatRoomGetMembersRequest : ChatRoomGetMembersParameters {
  void marshal(kbase::Pack& pack) const;
};

// Unlike the positional request above, this one goes out as a tag map with its numbers in decimal
// text.
struct ChatRoomGetMembersByTagParameters {
  std::string tag;
  uint64_t offset = 0;
  uint32_t limit = 0;
};

struct ChatRoomGetMembersByTagRequest : ChatRoomGetMembersByTagParameters {
  void marshal(kbase::Pack& pack) const;
};

// Asks for the listed accounts; they are sent in the order of the vector, duplicates included.
struct ChatRoomGetTheMembersRequest {
  void marshal(kbase::Pack& pack) const;

  std::vector<std::string> accounts;
};

struct ChatRoomGetMsgHistoryRequest {
  void marshal(kbase::Pack& pack) const;

  uint64_t start = 0;
  uint32_t limit = 0;
  bool reverse = false;
  std::vector<int32_t> types;  // Empty for all.
};

// Borrows the fields of the plain history request and adds `tags` and `end`, which that request
// does not have.
struct ChatRoomGetMsgHistoryByTagsRequest {
  void marshal(kbase::Pack& pack) const;

  ChatRoomGetMsgHistoryRequest page;
  std::string tags;
  uint64_t end = 0;
};

struct ChatRoomSetMemberAttributeParameters {
  std::string account;
  uint32_t attribute = 0;
  bool set = false;
  // Sent in every case, also when `set` is false.
  uint32_t value = 0;  // The C interface has no way to give one.
  std::string notify_ext;
};

struct ChatRoomSetMemberAttributeRequest : ChatRoomSetMemberAttributeParameters {
  void marshal(kbase::Pack& pack) const;
};

struct ChatRoomKickMemberRequest {
  void marshal(kbase::Pack& pack) const;

  std::string account;
  std::string notify_ext;
};

// Here the duration is sent with all its 64 bits, before the notification.
struct ChatRoomTempMuteRequest {
  void marshal(kbase::Pack& pack) const;

  std::string account;
  uint64_t duration = 0;
  Notification notification;
};

struct ChatRoomTempMuteByTagRequest {
  void marshal(kbase::Pack& pack) const;

  std::string tag;
  uint64_t duration = 0;  // Only the low 32 bits are sent.
  Notification notification;
  // Left out of the body when empty.
  std::string notify_tags;
};

// Sent in the order of the fields: room, notification, anti_spam.
struct UpdateRoomInfoRequest {
  void marshal(kbase::Pack& pack) const;

  Property room;
  Notification notification;
  Property anti_spam;
};

struct UpdateMyRoomRoleRequest {
  void marshal(kbase::Pack& pack) const;

  Property member;
  Notification notification;
  // Sits between the notification and anti_spam on the wire, as it does here.
  bool need_save = false;
  Property anti_spam;
};

// The four values are widened to double when they are written.
struct UpdateLocationParam {
  float x = 0;
  float y = 0;
  float z = 0;
  float distance = 0;
};

struct UpdateLocationRequest : UpdateLocationParam {
  void marshal(kbase::Pack& pack) const;
};

// The notification is split over two tags, one for its flag and one for its text.
struct UpdateTagsParam {
  std::string tags;
  std::string notify_tags;
  Notification notification;
};

struct UpdateTagsRequest : UpdateTagsParam {
  void marshal(kbase::Pack& pack) const;
};

struct QueueOfferRequest {
  void marshal(kbase::Pack& pack) const;

  std::string key;
  std::string value;
  bool transient = false;
  // Left out of the body when empty.
  std::string owner;
};

struct QueueInitRequest {
  void marshal(kbase::Pack& pack) const { pack.push_uint32(size); }

  uint32_t size = 0;
};

struct QueueBatchUpdateRequest {
  void marshal(kbase::Pack& pack) const;

  // The map makes keys unique and sends them in ascending order, whatever the order of insertion.
  // An empty map drops the notification too.
  std::map<std::string, std::string> elements;
  Notification notification;
};

// Names the message by its client ID and the room by its number, both as text in a tag map.
struct HighPriorityMsgAckRequest {
  void marshal(kbase::Pack& pack) const;

  std::string client_id;
  uint64_t room_id = 0;
};

}  // namespace kiv_chatroom::service
