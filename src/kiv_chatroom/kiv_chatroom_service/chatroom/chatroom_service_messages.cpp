#include <utility>

#include "core/runtime/resendable_request.h"
#include "core_basics/ntp_clock.h"
#include "extension/log/log.h"
#include "kiv_chatroom/kiv_chatroom_service/cdn/chatroom_cdn_barrage.h"
#include "kiv_chatroom/kiv_chatroom_service/chatroom/chatroom_service.h"
#include "statistics/events/message_events.h"
#include "statistics/stat_reporter.h"

namespace kiv_chatroom::service {
namespace {

using kiv_statistics::GetStatReporter;

constexpr int64_t kBatchPeriodMs = 500;

}  // namespace

void ChatRoomService::SendChatRoomMsg(Property message) {
  Post([this, message = std::move(message)]() mutable {
    Remote_SendChatRoomMsg(std::move(message));
  });
}

void ChatRoomService::Remote_SendChatRoomMsg(ChatRoomMsgRequest message) {
  const auto core = GetRoomCore();
  if (!core) {
    KLOG_ERR("Remote_SendChatRoomMsg core is null.");
    return;
  }
  LinkFrame frame(kServiceId, room_command::kSendMsg);
  leaving_message_ = StartSendEvent(message);
  const uint16_t serial = core->SendPacket(frame, message);
  SendEvent sent = std::exchange(leaving_message_, nullptr);
  // What frequency control refuses is given up at once; after any other refusal the copy goes out
  // again like that of a message that got no answer.
  if (frame.result_code == code::kTooFrequent) return;

  sent_messages_[serial] = std::move(sent);
  message.put_int32(message_tag::kResend, 1);
  core->AddResendableRequest(std::make_unique<base::core::ResendableRequest>(
      frame, std::make_unique<ChatRoomMsgRequest>(std::move(message)),
      base::core::kMessageResendTimes));
}

// Also puts the sender's times into the message, when they can be compared with the receiver's.
// The event has no key: rooms that send one client id would otherwise share it across threads.
ChatRoomService::SendEvent ChatRoomService::StartSendEvent(Property& message) const {
  auto event = std::make_shared<kiv_statistics::StatEventMsgSend>();
  event->client_id = message.get_string(message_tag::kClientId);
  event->type = kiv_statistics::ConversationType::kChatroom;
  event->room_id = room_id();
  if (const NTPClock& clock = NTPClock::GetInstance(); clock.IsReliable()) {
    event->sender_times.api_calling_time = message.get_uint64(message_tag::kApiCallingTime);
    event->sender_times.send_time = clock.GetTimestamp();
    const std::string& extension = message[message_tag::kClientExtension] =
        event->sender_times.ToClientExtension();
    KLOG_PRO("[ChatRoomService] fill message client extension field: {0}, message client ID: {1}",
             extension, event->client_id);
  }
  GetStatReporter().AddEvent(event, /*finish_now=*/false);
  return event;
}

// An acknowledgement that finds no message waiting still reaches the application: the server may
// answer after the message has been given up with 408, or answer a resend as well.
void ChatRoomService::HandleSendMsgAck(SendChatRoomMsgAckParam ack) {
  SendEvent sent;
  bool finished = true;
  if (leaving_message_) {
    // Refused before it left. Unless frequency control refused it, its copy is sent again, and
    // the answer to that finishes its event.
    sent = leaving_message_;
    finished = ack.code == code::kTooFrequent;
  } else if (auto entry = sent_messages_.extract(ack.serial)) {
    sent = std::move(entry.mapped());
  }
  if (ack.code != code::kSuccess) {
    ack.message.put_string(message_tag::kClientId, sent ? sent->client_id : std::string());
  }
  if (sent && finished && IsLoggedIn()) {
    sent->msg_time = ack.message.get_uint64(message_tag::kTime);
    sent->result = ack.code;
    sent->api_callback_time = NTPClock::GetInstance().GetTimestamp();
    GetStatReporter().FinishEvent(std::move(sent));
  }
  if (callbacks_.send_msg_ack) callbacks_.send_msg_ack(ack);
}

void ChatRoomService::OnStreamingPacketsTimeout(const std::vector<uint16_t>& serials) {
  for (const uint16_t serial : serials) HandleSendMsgAck({{room_id(), code::kTimeout}, {}, serial});
}

void ChatRoomService::AckHighPriorityMsg(const std::string& client_id) {
  Post([this, client_id] { Remote_HighPriorityMsgAck(client_id); });
}

void ChatRoomService::Remote_HighPriorityMsgAck(const std::string& client_id) {
  const HighPriorityMsgAckRequest request{client_id, static_cast<uint64_t>(room_id())};
  SendRequest(room_command::kHighPriorityMsgAck, PackBody(request),
              [](const LinkFrame& frame, const kbase::Unpack&) {
                KLOG_APP("High priority msg ack resp, error_code: {0}", frame.result_code);
              });
}

void ChatRoomService::OnReceiveMsgPush(const kbase::Unpack& body) {
  ReceiveChatRoomMsgParam received{{room_id()}};
  received.message.unmarshal(body);
  if (received.message.get_int32(message_tag::kHighPriority) == 1) {
    KLOG_APP("Receive chatroom({0}) high-priority msg {1}", room_id(),
             received.message.get_string(message_tag::kClientId));
  }
  cdn_->OnLinkMessageTime(received.message.get_uint64(message_tag::kTime));
  DeliverReceivedMsgs({&received, 1});
}

void ChatRoomService::DeliverReceivedMsgs(std::span<ReceiveChatRoomMsgParam> records) {
  if (config_->msgsBatchReport && callbacks_.receive_msgs) {
    // Scheduled before the check, so a batch of nothing but repeats is reported empty.
    if (batch_.empty()) Post([this] { ReportReceivedMsgsBatch(); }, kBatchPeriodMs);
    for (ReceiveChatRoomMsgParam& received : records) {
      if (!IsRepeated(received.message)) batch_.push_back(std::move(received.message));
    }
  } else if (callbacks_.receive_msg) {
    for (const ReceiveChatRoomMsgParam& received : records) {
      if (!IsRepeated(received.message)) callbacks_.receive_msg(received);
    }
  }
}

bool ChatRoomService::IsRepeated(const Property& message) {
  return excluder_->IsRepeatedMessage(
      {NTPClock::GetLocalTimetick(), message.get_string(message_tag::kClientId)});
}

void ChatRoomService::ReportReceivedMsgsBatch() {
  const ReceiveChatRoomMsgsParam batch{{room_id()}, std::exchange(batch_, {})};
  if (!GetRoomCore()) return;
  KLOG_APP("Batch report message chatroom({0}) count : {1}", room_id(), batch.messages.size());
  callbacks_.receive_msgs(batch);
}

}  // namespace kiv_chatroom::service
