/*
 * Lists the fields of the member records, and of the options and params that go with them, as JSON
 * members. Each function runs while the writer has an object open and passes the fields on one by
 * one; the writer chooses the form from the field's C++ type. Nested records and lists come back
 * through the overload for their own type. No call here passes JsonFlags, so an empty list still
 * appears as an empty array.
 */
#include "kiv_chatroom/v2_impl/log_json/log_json.h"

namespace v2 {

// Writes one entry without its braces, because writeRecord() opens and closes the object around
// this call.
void toJson(JsonWriter& writer, const V2KIVChatroomEnterInfo& entry) {
  writer.write("roomNick", entry.roomNick);
  writer.write("roomAvatar", entry.roomAvatar);
  writer.write("enterTime", entry.enterTime);
  writer.write("clientType", entry.clientType);
}

void toJson(JsonWriter& writer, const V2KIVChatroomMember& member) {
  writer.write("roomId", member.roomId);
  writer.write("accountId", member.accountId);
  // An enum is cast to its underlying type by write(), so the log shows the number of the role and
  // not its name.
  writer.write("memberRole", member.memberRole);
  writer.write("memberLevel", member.memberLevel);
  writer.write("roomNick", member.roomNick);
  writer.write("roomAvatar", member.roomAvatar);
  writer.write("serverExtension", member.serverExtension);
  writer.write("isOnline", member.isOnline);
  writer.write("blocked", member.blocked);
  writer.write("chatBanned", member.chatBanned);
  writer.write("tempChatBanned", member.tempChatBanned);
  writer.write("tempChatBannedDuration", member.tempChatBannedDuration);
  writer.write("tags", member.tags);
  // One text, which propertyToChatroomMember() copies as it stands, whereas the tags above are
  // parsed into a list.
  writer.write("notifyTargetTags", member.notifyTargetTags);
  writer.write("enterTime", member.enterTime);
  writer.write("updateTime", member.updateTime);
  writer.write("valid", member.valid);
  writer.write("multiEnterInfo", member.multiEnterInfo);
}

// memberRoles becomes an array of numbers, since writeList() sends each role through write() again
// with an empty name.
void toJson(JsonWriter& writer, const V2KIVChatroomMemberQueryOption& option) {
  writer.write("memberRoles", option.memberRoles);
  writer.write("onlyBlocked", option.onlyBlocked);
  writer.write("onlyChatBanned", option.onlyChatBanned);
  writer.write("onlyOnline", option.onlyOnline);
  writer.write("pageToken", option.pageToken);
  writer.write("limit", option.limit);
}

void toJson(JsonWriter& writer, const V2KIVChatroomTagMemberOption& option) {
  writer.write("tag", option.tag);
  writer.write("pageToken", option.pageToken);
  writer.write("limit", option.limit);
}

void toJson(JsonWriter& writer, const V2KIVChatroomMemberListResult& result) {
  writer.write("pageToken", result.pageToken);
  writer.write("finished", result.finished);
  // Comes last, so that the token and the flag stay ahead of a long list when toLogString() cuts
  // the text.
  writer.write("memberList", result.memberList);
}

void toJson(JsonWriter& writer, const V2KIVChatroomMemberRoleUpdateParams& params) {
  writer.write("memberRole", params.memberRole);
  writer.write("memberLevel", params.memberLevel);
  writer.write("notificationExtension", params.notificationExtension);
}

void toJson(JsonWriter& writer, const V2KIVChatroomTagTempChatBannedParams& params) {
  writer.write("targetTag", params.targetTag);
  writer.write("notifyTargetTags", params.notifyTargetTags);
  writer.write("duration", params.duration);
  writer.write("notificationEnabled", params.notificationEnabled);
  writer.write("notificationExtension", params.notificationExtension);
}

// A field held in an optional appears only when it is set, so the log can tell a field left out of
// the update from one set to an empty text.
void toJson(JsonWriter& writer, const V2KIVChatroomSelfMemberUpdateParams& params) {
  writer.write("roomNick", params.roomNick);
  writer.write("roomAvatar", params.roomAvatar);
  writer.write("serverExtension", params.serverExtension);
  writer.write("notificationEnabled", params.notificationEnabled);
  writer.write("notificationExtension", params.notificationExtension);
  writer.write("persistence", params.persistence);
}

void toJson(JsonWriter& writer, const V2KIVChatroomTagsUpdateParams& params) {
  writer.write("tags", params.tags);
  writer.write("notifyTargetTags", params.notifyTargetTags);
  writer.write("notificationEnabled", params.notificationEnabled);
  writer.write("notificationExtension", params.notificationExtension);
}

}  // namespace v2
