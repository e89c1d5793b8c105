#include <utility>

#include "core_basics/global_config.h"
#include "core_basics/ntp_clock.h"
#include "extension/log/log.h"
#include "kiv_chatroom/kiv_chatroom_lib/chatroom/app_callbacks.h"
#include "kiv_chatroom/kiv_chatroom_lib/chatroom/chatroom_helper.h"
#include "kiv_chatroom/kiv_chatroom_lib/chatroom/chatroom_manager.h"
#include "statistics/events/message_events.h"
#include "statistics/stat_reporter.h"

namespace kiv_chatroom {
namespace {

namespace code = service::code;
namespace message_tag = service::message_tag;
using kiv_statistics::GetStatReporter;
using kiv_statistics::StatEventMsgReceive;

uint64_t ServerTime() { return NTPClock::GetInstance().GetTimestamp(); }

bool PassesLocalCheck(const Property& message) {
  return check_message_attach(static_cast<uint32_t>(message.get_int32(message_tag::kType)),
                              message.get_string(message_tag::kAttach));
}

// Null when neither the reporter nor the log wants to know.
std::shared_ptr<StatEventMsgReceive> StartReceiveEvent(const Property& message) {
  if (!GetStatReporter().IsAccepting() && !kbase::IsLogLevelOn(kbase::LV_PRO)) return nullptr;
  auto event = std::make_shared<StatEventMsgReceive>();
  GetStatReporter().AddEvent(event, /*finish_now=*/false);
  event->pre_handle_time = ServerTime();
  event->client_id = message.get_string(message_tag::kClientId);
  event->type = kiv_statistics::ConversationType::kChatroom;
  event->room_id = message.get_uint64(message_tag::kRoomId);
  event->from_account = message.get_string(message_tag::kFrom);
  event->server_time = message.get_uint64(message_tag::kTime);

  kiv_statistics::MsgSenderTimes sender_times;
  const std::string* extension = message.find(message_tag::kClientExtension);
  if (extension && sender_times.ReadClientExtension(*extension)) {
    const bool comparable = NTPClock::GetInstance().IsReliable();
    KLOG_PRO(
        "[ChatRoomManager] received message with client extension: {0}, message client ID: {1}, "
        "NTP available: {2}",
        *extension, event->client_id, comparable);
    if (comparable) event->sender_times = sender_times;
  }
  return event;
}

void FinishReceiveEvent(std::shared_ptr<StatEventMsgReceive> event, const Property& message) {
  KLOG_PRO(
      "[ChatRoomManager] On receive message callback, room id: {0}, from account: {1}, "
      "msg id: {2}, msg time: {3}, msg type: {4}, cb_duration: {5}",
      event->room_id, event->from_account, event->client_id, event->server_time,
      message.get_int32(message_tag::kType), ServerTime() - event->callback_time);
  GetStatReporter().FinishEvent(std::move(event));
}

void ReportIfNotification(int64_t room_id, const Property& message) {
  if (message.get_int32(message_tag::kType) == KIV_CHATROOM_MSG_NOTIFICATION) {
    App().receive_notification(room_id, message.get_string(message_tag::kAttach).c_str(), nullptr);
  }
}

}  // namespace

void ChatRoomManager::SendMsg(int64_t room_id, const std::string& message_json) {
  const RoomLookup room = GetCoreAndChatRoomService(room_id);
  if (!room.service) return App().send_msg_ack(room_id, room.code, message_json.c_str(), nullptr);

  auto message = parse_message_json(message_json, room.service->IsLocationEnabled());
  if (!message || !PassesLocalCheck(*message)) {
    return App().send_msg_ack(room_id, code::kBadMessage, message_json.c_str(), nullptr);
  }
  message->put_uint64(message_tag::kApiCallingTime, ServerTime());
  room.service->SendChatRoomMsg(std::move(*message));
}

void ChatRoomManager::SetMsgsBatchReport(bool enabled) {
  base::core::GlobalConfig::GetInstance()->msgsBatchReport = enabled;
}

void ChatRoomManager::OnSendMsgAckCallback(Room& room,
                                           const service::SendChatRoomMsgAckParam& ack) {
  if (!room.IsLoggedIn()) return;
  App().send_msg_ack(ack.room_id, ack.code, message_property_to_json(ack.message).c_str(), nullptr);
}

void ChatRoomManager::OnReceiveMsgCallback(Room& room,
                                           const service::ReceiveChatRoomMsgParam& received) {
  if (!room.IsLoggedIn()) return;
  const Property& message = received.message;
  auto event = StartReceiveEvent(message);

  if (message.get_int32(message_tag::kNeedAck) == 1) {
    KLOG_APP("Receive high priority msg, sending ack.");
    room.AckHighPriorityMsg(message.get_string(message_tag::kClientId));
  }

  if (event) event->callback_time = ServerTime();
  ReportIfNotification(received.room_id, message);
  if (const auto callback = App().receive_msg.Get()) {
    callback(received.room_id, message_property_to_json(message).c_str(), nullptr);
  }
  if (event) FinishReceiveEvent(std::move(event), message);
}

void ChatRoomManager::OnReceiveMsgsCallback(const service::ReceiveChatRoomMsgsParam& batch) {
  for (const Property& message : batch.messages) ReportIfNotification(batch.room_id, message);
  if (const auto callback = App().receive_msgs.Get()) {
    callback(batch.room_id, message_list_to_json(batch.messages).c_str(), nullptr);
  }
}

void ChatRoomManager::OnTagsChangedCallback(
    const service::ReceiveChatRoomTagsChangedParam& change) {
  App().tags_changed(change.room_id, change.tags.c_str(), "");
}

}  // namespace kiv_chatroom
