/*
 * Lists the fields of errors, rooms, entering, CDN settings and the queue as JSON members. Small
 * records such as the location and the route config are written here once and serve wherever
 * another record contains them, messages included. Two fields take another path than write(): the
 * token and the decrypt key go to writeMasked(), and a new secret field needs the same, since
 * write() would put its text in the log.
 */
#include "kiv_chatroom/v2_impl/log_json/log_json.h"

namespace v2 {

void toJson(JsonWriter& writer, const V2KIVError& error) {
  writer.write("code", error.code);
  writer.write("desc", error.desc);
  writer.write("detail", error.detail);
}

// The coordinates are optionals, so one that is not set has no member; a location built by
// readLocation() has all three.
void toJson(JsonWriter& writer, const V2KIVLocationInfo& location) {
  writer.write("x", location.x);
  writer.write("y", location.y);
  writer.write("z", location.z);
}

// The location is a nested object with its own braces, because the flatten flag is not set, and
// distance stands beside it.
void toJson(JsonWriter& writer, const V2KIVChatroomLocationConfig& config) {
  writer.write("locationInfo", config.locationInfo);
  writer.write("distance", config.distance);
}

void toJson(JsonWriter& writer, const V2KIVMessageRouteConfig& config) {
  writer.write("routeEnabled", config.routeEnabled);
  // An optional, which leaves routeEnabled alone in the object when no environment is given.
  writer.write("routeEnvironment", config.routeEnvironment);
}

void toJson(JsonWriter& writer, const V2KIVChatroomAntispamConfig& config) {
  writer.write("antispamBusinessId", config.antispamBusinessId);
}

void toJson(JsonWriter& writer, const V2KIVChatroomInfo& room) {
  writer.write("roomId", room.roomId);
  writer.write("roomName", room.roomName);
  writer.write("announcement", room.announcement);
  writer.write("liveUrl", room.liveUrl);
  writer.write("isValidRoom", room.isValidRoom);
  writer.write("serverExtension", room.serverExtension);
  // Logged as a number, not as the name of the mode.
  writer.write("queueLevelMode", room.queueLevelMode);
  writer.write("creatorAccountId", room.creatorAccountId);
  writer.write("onlineUserCount", room.onlineUserCount);
  writer.write("chatBanned", room.chatBanned);
}

void toJson(JsonWriter& writer, const V2KIVChatroomUpdateParams& params) {
  writer.write("roomName", params.roomName);
  writer.write("announcement", params.announcement);
  writer.write("liveUrl", params.liveUrl);
  writer.write("serverExtension", params.serverExtension);
  writer.write("notificationEnabled", params.notificationEnabled);
  writer.write("notificationExtension", params.notificationExtension);
}

void toJson(JsonWriter& writer, const V2KIVChatroomLoginOption& option) {
  writer.write("authType", option.authType);
  // A provider is a callback, and write() only tests whether it is set. It is not called, so
  // logging neither asks the application for a token nor puts one in the text.
  writer.write("tokenProvider", option.tokenProvider);
  writer.write("loginExtensionProvider", option.loginExtensionProvider);
  writer.write("routeConfig", option.routeConfig);
}

void toJson(JsonWriter& writer, const V2KIVChatroomTagConfig& config) {
  writer.write("tags", config.tags);
  writer.write("notifyTargetTags", config.notifyTargetTags);
}

void toJson(JsonWriter& writer, const V2KIVChatroomEnterParams& params) {
  writer.write("accountId", params.accountId);
  // Must stay writeMasked(): a call to write() here would compile just as well and log the token
  // itself.
  writer.writeMasked("token", params.token);
  writer.write("roomNick", params.roomNick);
  writer.write("roomAvatar", params.roomAvatar);
  writer.write("timeout", params.timeout);
  writer.write("loginOption", params.loginOption);
  writer.write("anonymousMode", params.anonymousMode);
  // Shown as true or false like the providers of the login option, without being called.
  writer.write("linkProvider", params.linkProvider);
  writer.write("serverExtension", params.serverExtension);
  writer.write("notificationExtension", params.notificationExtension);
  writer.write("tagConfig", params.tagConfig);
  writer.write("locationConfig", params.locationConfig);
  writer.write("antispamConfig", params.antispamConfig);
}

// Each part is an object of its own. When the room alone passes the writer's limit, writeRecord()
// returns before it looks at selfMember.
void toJson(JsonWriter& writer, const V2KIVChatroomEnterResult& result) {
  writer.write("chatroom", result.chatroom);
  writer.write("selfMember", result.selfMember);
}

void toJson(JsonWriter& writer, const V2KIVChatroomKickedInfo& info) {
  writer.write("kickedReason", info.kickedReason);
  writer.write("serverExtension", info.serverExtension);
}

void toJson(JsonWriter& writer, const V2KIVChatroomCdnInfo& info) {
  writer.write("enabled", info.enabled);
  // The addresses appear as an array in the order in which propertyToChatroomCdnInfo() split them.
  writer.write("cdnUrls", info.cdnUrls);
  writer.write("timestamp", info.timestamp);
  writer.write("pollingInterval", info.pollingInterval);
  writer.write("decryptType", info.decryptType);
  // Only the presence of the key is logged, while decryptType above is written as it is.
  writer.writeMasked("decryptKey", info.decryptKey);
  writer.write("pollingTimeout", info.pollingTimeout);
}

void toJson(JsonWriter& writer, const V2KIVChatroomQueueElement& element) {
  writer.write("key", element.key);
  writer.write("value", element.value);
  writer.write("accountId", element.accountId);
  writer.write("nick", element.nick);
  writer.write("extension", element.extension);
}

// The member names follow the fields of the params, so the same key is "elementKey" here and "key"
// in a queue element.
void toJson(JsonWriter& writer, const V2KIVChatroomQueueOfferParams& params) {
  writer.write("elementKey", params.elementKey);
  writer.write("elementValue", params.elementValue);
  writer.write("transient", params.transient);
  writer.write("elementOwnerAccountId", params.elementOwnerAccountId);
}

}  // namespace v2
