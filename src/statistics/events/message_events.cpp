/*
 * Serialises the sending and the receiving side of a message's journey. The sender's times cross
 * to the receiver inside the message's client extension: ToClientExtension writes them and
 * ReadClientExtension restores them there. WriteSenderTimes serves both that extension and the
 * event JSON, so the member names it writes must match the ones that are read back.
 */
#include "statistics/events/message_events.h"

#include "extension/json/json_util.h"

namespace kiv_statistics {
namespace {

void WriteSenderTimes(const MsgSenderTimes& times, Json::Value& json) {
  json["apiCallingTime"] = times.api_calling_time;
  json["sendTime"] = times.send_time;
  json["attachUploadDuration"] = times.attach_upload_duration;
}

bool IsTeam(ConversationType type) {
  return type == ConversationType::kTeam || type == ConversationType::kSuperTeam;
}

}  // namespace

std::string MsgSenderTimes::ToClientExtension() const {
  Json::Value extension;
  WriteSenderTimes(*this, extension["statistics"]);
  return kbase::ToCompactJsonLine(extension);
}

bool MsgSenderTimes::ReadClientExtension(std::string_view text) {
  Json::Value extension;
  if (text.empty() || !kbase::ParseJsonObject(text, &extension)) return false;
  const Json::Value* times = kbase::FindJsonMember(extension, "statistics");
  // Every failing path returns before the first assignment, so the times keep their earlier
  // values.
  if (!times) return false;
  api_calling_time = kbase::JsonUInt64(*times, "apiCallingTime");
  send_time = kbase::JsonUInt64(*times, "sendTime");
  attach_upload_duration = kbase::JsonUInt64(*times, "attachUploadDuration");
  return true;
}

Json::Value StatEventMsgSend::ToJson() const {
  Json::Value json = StatEvent::ToJson();
  json["msgId"] = msg_id;
  json["clientId"] = client_id;
  WriteSenderTimes(sender_times, json);
  json["msgTime"] = msg_time;
  json["apiCallbackTime"] = api_callback_time;
  json["fromAccid"] = user_id;
  json["type"] = static_cast<uint32_t>(type);
  // The type picks the member for the target: a peer gives "toAccid", both team kinds "tid", a
  // chatroom "roomId".
  if (type == ConversationType::kPeer) json["toAccid"] = target;
  if (IsTeam(type)) json["tid"] = target;
  if (type == ConversationType::kChatroom) json["roomId"] = room_id;
  json["result"] = result;
  json["failReason"] = fail_reason;
  json["rt"] = duration;
  return json;
}

Json::Value StatEventMsgReceive::ToJson() const {
  Json::Value json = StatEvent::ToJson();
  json["msgId"] = msg_id;
  json["clientId"] = client_id;
  // Without both times the sender gave no usable figures, so the whole group is left out and zeros
  // are not reported as times. The upload duration may be 0.
  if (sender_times.api_calling_time != 0 && sender_times.send_time != 0) {
    WriteSenderTimes(sender_times, json);
  }
  json["receiveTime"] = start_time;
  json["serverTime"] = server_time;
  json["callbackTime"] = callback_time;
  json["preHandleTime"] = pre_handle_time;
  json["fromAccid"] = from_account;
  if (!user_id.empty()) json["toAccid"] = user_id;
  json["type"] = static_cast<uint32_t>(type);
  if (IsTeam(type)) json["tid"] = tid;
  if (type == ConversationType::kChatroom) json["roomId"] = room_id;
  json["result"] = result;
  json["failReason"] = fail_reason;
  // Measured from the server's time to the callback, not taken from `duration`: 1000 and 1250 give
  // 250.
  json["rt"] = callback_time - server_time;
  return json;
}

}  // namespace kiv_statistics
