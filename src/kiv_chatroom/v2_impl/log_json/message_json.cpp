/*
 * Lists the fields of messages, and of the params, options and results around them, as JSON
 * members. A message is the deepest record here: its configs, location and attachment are each
 * handed to the writer, which opens an object for a nested record and calls the matching toJson().
 * The overloads for the route config and the location are defined with the room records and are
 * reached through the shared header. The functions keep no state of their own, so the text depends
 * only on the record and on the writer's limit.
 */
#include "kiv_chatroom/v2_impl/log_json/log_json.h"

namespace v2 {

void toJson(JsonWriter& writer, const V2KIVMessageAntispamConfig& config) {
  writer.write("antispamEnabled", config.antispamEnabled);
  writer.write("antispamBusinessId", config.antispamBusinessId);
  writer.write("antispamCustomMessage", config.antispamCustomMessage);
  writer.write("antispamCheating", config.antispamCheating);
  writer.write("antispamExtension", config.antispamExtension);
}

// historyEnabled is the positive form of the flag; readChatroomMessage() derives it from a tag
// with the opposite sense.
void toJson(JsonWriter& writer, const V2KIVChatroomMessageConfig& config) {
  writer.write("historyEnabled", config.historyEnabled);
  writer.write("highPriority", config.highPriority);
}

void toJson(JsonWriter& writer, const V2KIVUserInfoConfig& config) {
  writer.write("userInfoTimestamp", config.userInfoTimestamp);
  writer.write("senderNick", config.senderNick);
  writer.write("senderAvatar", config.senderAvatar);
  writer.write("senderExtension", config.senderExtension);
}

// The ids and states come before the text and the attachment, so they are the part that tends to
// survive when toLogString() keeps the first 128 bytes.
void toJson(JsonWriter& writer, const V2KIVChatroomMessage& message) {
  writer.write("messageClientId", message.messageClientId);
  writer.write("senderClientType", message.senderClientType);
  writer.write("createTime", message.createTime);
  writer.write("senderId", message.senderId);
  writer.write("roomId", message.roomId);
  writer.write("isSelf", message.isSelf);
  writer.write("attachmentUploadState", message.attachmentUploadState);
  writer.write("sendingState", message.sendingState);
  writer.write("messageType", message.messageType);
  writer.write("subType", message.subType);
  // Written through c_str(), so a text is logged only up to its first NUL.
  writer.write("text", message.text);
  // Takes the shared_ptr overload of write(), which is not a template and so wins over the generic
  // one; the generic one would look for a toJson() for the pointer itself.
  writer.write("attachment", message.attachment);
  // An optional, but readChatroomMessage() engages it even without a tag, so it shows up for
  // received messages where the callback extension below may be missing.
  writer.write("serverExtension", message.serverExtension);
  writer.write("callbackExtension", message.callbackExtension);
  writer.write("routeConfig", message.routeConfig);
  writer.write("antispamConfig", message.antispamConfig);
  writer.write("notifyTargetTags", message.notifyTargetTags);
  writer.write("messageConfig", message.messageConfig);
  writer.write("userInfoConfig", message.userInfoConfig);
  // Missing from the log when no coordinate came with the message, as readLocation() then returns
  // an empty optional.
  writer.write("locationInfo", message.locationInfo);
}

void toJson(JsonWriter& writer, const V2KIVChatroomSendMessageParams& params) {
  writer.write("messageConfig", params.messageConfig);
  writer.write("routeConfig", params.routeConfig);
  writer.write("antispamConfig", params.antispamConfig);
  writer.write("clientAntispamEnabled", params.clientAntispamEnabled);
  writer.write("clientAntispamReplace", params.clientAntispamReplace);
  writer.write("receiverIds", params.receiverIds);
  writer.write("notifyTargetTags", params.notifyTargetTags);
  writer.write("locationInfo", params.locationInfo);
}

void toJson(JsonWriter& writer, const V2KIVClientAntispamResult& result) {
  writer.write("operateType", result.operateType);
  writer.write("replacedText", result.replacedText);
}

// The message is written in full first, so in a cut text the two antispam results may not be
// reached.
void toJson(JsonWriter& writer, const V2KIVChatroomSendMessageResult& result) {
  writer.write("message", result.message);
  writer.write("antispamResult", result.antispamResult);
  writer.write("clientAntispamResult", result.clientAntispamResult);
}

void toJson(JsonWriter& writer, const V2KIVChatroomMessageListOption& option) {
  writer.write("direction", option.direction);
  // An array of the numbers behind the enum: two types with the values 0 and 1 give [0,1].
  writer.write("messageTypes", option.messageTypes);
  writer.write("beginTime", option.beginTime);
  writer.write("limit", option.limit);
}

void toJson(JsonWriter& writer, const V2KIVChatroomTagMessageOption& option) {
  writer.write("tags", option.tags);
  writer.write("messageTypes", option.messageTypes);
  writer.write("beginTime", option.beginTime);
  writer.write("endTime", option.endTime);
  writer.write("limit", option.limit);
  writer.write("direction", option.direction);
}

void toJson(JsonWriter& writer, const V2KIVUpdatedTeamInfo& team) {
  writer.write("name", team.name);
  writer.write("memberLimit", team.memberLimit);
  writer.write("intro", team.intro);
  writer.write("announcement", team.announcement);
  writer.write("avatar", team.avatar);
  writer.write("serverExtension", team.serverExtension);
  writer.write("joinMode", team.joinMode);
  writer.write("agreeMode", team.agreeMode);
  writer.write("inviteMode", team.inviteMode);
  writer.write("updateInfoMode", team.updateInfoMode);
  writer.write("updateExtensionMode", team.updateExtensionMode);
  writer.write("chatBannedMode", team.chatBannedMode);
}

// An account "a" with a duration of 5 gives {"accountId":"a","duration":5}, and a list of calls
// gives an array of such objects.
void toJson(JsonWriter& writer, const V2KIVMessageCallDuration& call) {
  writer.write("accountId", call.accountId);
  writer.write("duration", call.duration);
}

void toJson(JsonWriter& writer, const V2KIVResourceAddress& address) {
  writer.write("url", address.url);
  writer.write("extras", address.extras);
}

}  // namespace v2
