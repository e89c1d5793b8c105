/*
 * Turns the service's notification JSON into the attachment class for its id. The id is looked up
 * in a table whose row gives the public type and a maker function. The carried member is parsed
 * first, because some makers copy from it; then the maker creates the object and fills what its
 * class adds, and the type, the member and the common fields are set afterwards. A new id needs a
 * row, and a new maker only if no present one fits.
 */
#include "kiv_chatroom/v2_impl/attachments/notification_parser.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string_view>
#include <utility>

#include "kiv_chatroom/v2_impl/attachments/json_fields.h"

namespace v2 {
namespace {

using nlohmann::json;
using NotificationPtr = kstd::shared_ptr<V2KIVChatroomNotificationAttachment>;
using CarriedMember = kstd::optional<V2KIVChatroomMember>;

// Goes through the number reader, so true and 1 both count as set. A fraction is dropped first, so
// 0.5 reads as false.
bool readFlag(const json& object, std::string_view key) { return readJsonUInt64(object, key) != 0; }

kstd::vector<kstd::string> readTextList(const json& object, std::string_view key) {
  const auto list = object.find(key);
  if (list == object.end()) return {};
  return readJsonTexts(*list);
}

// Keeps a missing member apart from an empty one: no "roomName" gives nullopt, while "roomName":
// "" gives an empty text, that is, a value that was set to nothing.
kstd::optional<kstd::string> readOptionalText(const json& object, std::string_view key) {
  if (!object.contains(key)) return kstd::nullopt;
  return readJsonText(object, key);
}

V2KIVChatroomMember readMember(const json& object, const kstd::string& roomId) {
  // A member's two lists come as texts that hold JSON.
  const json tags = parseJsonText(readJsonText(object, "tags"));
  // The room id comes from the caller, not from the JSON. When "tags" is missing, its text is "",
  // which parses to a discarded value, fails the array test and gives an empty list. A "tags" sent
  // as a real array instead of a text throws in readJsonText. A missing flag reads as false,
  // `valid` among them.
  return {
      .roomId = roomId,
      .accountId = readJsonText(object, "accountId"),
      .memberRole = readJson32<V2KIVChatroomMemberRole>(object, "memberRole"),
      .memberLevel = readJson32<uint32_t>(object, "memberLevel"),
      .roomNick = readJsonText(object, "nick"),
      .roomAvatar = readJsonText(object, "avatar"),
      .serverExtension = readJsonText(object, "ext"),
      .isOnline = readFlag(object, "onlineStat"),
      .blocked = readFlag(object, "blockList"),
      .chatBanned = readFlag(object, "chatBanned"),
      .tempChatBanned = readFlag(object, "tempChatBanned"),
      .tempChatBannedDuration = readJsonUInt64(object, "muteTtl"),
      .tags = tags.is_array() ? readJsonTexts(tags) : kstd::vector<kstd::string>(),
      .notifyTargetTags = readJsonText(object, "notifyTargetTags"),
      .enterTime = readJsonUInt64(object, "enterTime"),
      .updateTime = readJsonUInt64(object, "updateTime"),
      .valid = readFlag(object, "valid"),
      .multiEnterInfo = readMultiEnterInfo(readJsonText(object, "onlineList")),
  };
}

V2KIVChatroomUpdateParams readRoomChange(const json& object) {
  V2KIVChatroomUpdateParams change;
  change.roomName = readOptionalText(object, "roomName");
  change.announcement = readOptionalText(object, "announcement");
  change.liveUrl = readOptionalText(object, "liveUrl");
  change.serverExtension = readOptionalText(object, "extension");
  // A missing number reads as 0, so without this test an update that does not mention the level
  // would look like a change to level 0.
  if (object.contains("queueLevel")) {
    change.queueLevelMode = readJson32<uint32_t>(object, "queueLevel");
  }
  return change;
}

void readCommonFields(V2KIVChatroomNotificationAttachment& notification, const json& data) {
  // On a const json, operator[] must not be given a missing key, so `contains` has to come first.
  if (data.contains("roomInfo")) notification.roomInfo = readRoomChange(data["roomInfo"]);
  notification.targetIds = readTextList(data, "target");
  notification.targetNicks = readTextList(data, "tarNick");
  notification.operatorId = readJsonText(data, "operator");
  notification.operatorNick = readJsonText(data, "opeNick");
  notification.notificationExtension = readJsonText(data, "ext");
  kstd::string targetTag = readJsonText(data, "targetTag");
  // Unlike the optional texts of the room change, an empty tag counts the same as a missing one
  // and leaves the field unset.
  if (!targetTag.empty()) notification.targetTag = std::move(targetTag);
  notification.tags = readTextList(data, "tags");
}

// Each of these makes one class of attachment and fills the fields that the class adds.

NotificationPtr makePlain(const json&, const CarriedMember&) {
  return kstd::make_shared<V2KIVChatroomNotificationAttachment>();
}

NotificationPtr makeQueueChange(const json&, const CarriedMember&) {
  return kstd::make_shared<V2KIVChatroomQueueNotificationAttachment>();
}

NotificationPtr makeMemberEnter(const json&, const CarriedMember& member) {
  auto entry = kstd::make_shared<V2KIVChatroomMemberEnterNotificationAttachment>();
  // The ban state is taken from the carried member, not from `data`. Without a member the fields
  // keep their defaults.
  if (member) {
    entry->chatBanned = member->chatBanned;
    entry->tempChatBanned = member->tempChatBanned;
    entry->tempChatBannedDuration = static_cast<int64_t>(member->tempChatBannedDuration);
  }
  return entry;
}

// The direction is a template argument so that both variants are plain functions that a table row
// can point to.
template <bool kBanned>
NotificationPtr makeBan(const json&, const CarriedMember&) {
  auto ban = kstd::make_shared<V2KIVChatroomChatBannedNotificationAttachment>();
  ban->chatBanned = kBanned;
  return ban;
}

template <bool kBanned>
NotificationPtr makeTempBan(const json& data, const CarriedMember&) {
  auto ban = kstd::make_shared<V2KIVChatroomChatBannedNotificationAttachment>();
  ban->tempChatBanned = kBanned;
  // The reader returns unsigned numbers and the field is signed. A -1 in the JSON is read as 2^64
  // - 1 and becomes -1 again in this cast. A missing duration gives 0.
  ban->tempChatBannedDuration = static_cast<int64_t>(readJsonUInt64(data, "muteDuration"));
  return ban;
}

NotificationPtr makeRevoke(const json& data, const CarriedMember&) {
  auto revoke = kstd::make_shared<V2KIVChatroomMessageRevokeNotificationAttachment>();
  revoke->messageClientId = readJsonText(data, "msgId");
  revoke->messageTime = static_cast<int64_t>(readJsonUInt64(data, "msgTime"));
  return revoke;
}

// The old role stands in `data` itself, while the new one comes with the carried member. When no
// member is carried, currentMember keeps its default.
NotificationPtr makeRoleUpdate(const json& data, const CarriedMember& member) {
  auto update = kstd::make_shared<V2KIVChatroomMemberRoleUpdateAttachment>();
  update->previousRole = readJson32<V2KIVChatroomMemberRole>(data, "previousRole");
  if (member) update->currentMember = *member;
  return update;
}

// One row of the table that maps a service id to a public type and to the function that creates
// the attachment.
struct Kind {
  uint64_t serverId;
  V2KIVChatroomNotificationType type;
  NotificationPtr (*make)(const json& data, const CarriedMember& member);
};

// Ids must be unique, since the search stops at the first match, but types and makers may repeat.
// Ids 317, 320 and 324 all give a queue change, and room bans share makeBan with member bans, so
// only `type` tells those two apart.
constexpr Kind kKinds[] = {
    {301, V2KIV_CHATROOM_NOTIFICATION_TYPE_MEMBER_ENTER, makeMemberEnter},
    {302, V2KIV_CHATROOM_NOTIFICATION_TYPE_MEMBER_EXIT, makePlain},
    {303, V2KIV_CHATROOM_NOTIFICATION_TYPE_MEMBER_BLOCKED, makePlain},
    {304, V2KIV_CHATROOM_NOTIFICATION_TYPE_MEMBER_UNBLOCKED, makePlain},
    {305, V2KIV_CHATROOM_NOTIFICATION_TYPE_MEMBER_CHAT_BANNED, makeBan<true>},
    {306, V2KIV_CHATROOM_NOTIFICATION_TYPE_MEMBER_CHAT_UNBANNED, makeBan<false>},
    {312, V2KIV_CHATROOM_NOTIFICATION_TYPE_ROOM_INFO_UPDATED, makePlain},
    {313, V2KIV_CHATROOM_NOTIFICATION_TYPE_MEMBER_KICKED, makePlain},
    {314, V2KIV_CHATROOM_NOTIFICATION_TYPE_MEMBER_TEMP_CHAT_BANNED, makeTempBan<true>},
    {315, V2KIV_CHATROOM_NOTIFICATION_TYPE_MEMBER_TEMP_CHAT_UNBANNED, makeTempBan<false>},
    {316, V2KIV_CHATROOM_NOTIFICATION_TYPE_MEMBER_INFO_UPDATED, makePlain},
    {317, V2KIV_CHATROOM_NOTIFICATION_TYPE_QUEUE_CHANGED, makeQueueChange},
    {318, V2KIV_CHATROOM_NOTIFICATION_TYPE_ROOM_CHAT_BANNED, makeBan<true>},
    {319, V2KIV_CHATROOM_NOTIFICATION_TYPE_ROOM_CHAT_UNBANNED, makeBan<false>},
    {320, V2KIV_CHATROOM_NOTIFICATION_TYPE_QUEUE_CHANGED, makeQueueChange},
    {321, V2KIV_CHATROOM_NOTIFICATION_TYPE_TAG_TEMP_CHAT_BANNED, makeTempBan<true>},
    {322, V2KIV_CHATROOM_NOTIFICATION_TYPE_TAG_TEMP_CHAT_UNBANNED, makeTempBan<false>},
    {323, V2KIV_CHATROOM_NOTIFICATION_TYPE_MESSAGE_REVOKED, makeRevoke},
    {324, V2KIV_CHATROOM_NOTIFICATION_TYPE_QUEUE_CHANGED, makeQueueChange},
    {325, V2KIV_CHATROOM_NOTIFICATION_TYPE_TAGS_UPDATED, makePlain},
    {326, V2KIV_CHATROOM_NOTIFICATION_TYPE_MEMBER_ROLE_UPDATED, makeRoleUpdate},
};

}  // namespace

NotificationPtr parseNotificationAttachment(const json& root, const kstd::string& roomId) {
  // Null, {} and [] all count as no data. A root that is not an object, such as the discarded
  // value from unreadable text, contains nothing and also ends here, without a throw.
  if (!root.contains("data") || root["data"].empty()) return nullptr;
  // A missing id reads as 0, which no row has, so it is treated as an unknown one.
  const Kind* kind = std::ranges::find(kKinds, readJsonUInt64(root, "id"), &Kind::serverId);
  if (kind == std::end(kKinds)) return nullptr;

  const json& data = root["data"];
  CarriedMember member;
  if (data.contains("member")) member = readMember(data["member"], roomId);

  NotificationPtr notification = kind->make(data, member);
  // Set from the row and not by the maker, because one maker serves several types.
  notification->type = kind->type;
  // Moved only now, since the maker above still reads the member.
  notification->member = std::move(member);
  readCommonFields(*notification, data);
  return notification;
}

}  // namespace v2
