#include "kiv_chatroom/v2_impl/protocol/push_handlers.h"

#include <nlohmann/json.hpp>

#include "core_basics/ntp_clock.h"
#include "kiv_chatroom/v2_impl/attachments/json_fields.h"
#include "kiv_chatroom/v2_impl/cdn/cdn_message_puller.h"
#include "kiv_chatroom/v2_impl/context/context.h"
#include "kiv_chatroom/v2_impl/protocol/converters.h"
#include "kiv_chatroom/v2_impl/protocol/record_tags.h"
#include "kiv_chatroom/v2_impl/protocol/room_notifications.h"
#include "statistics/events/message_events.h"
#include "statistics/stat_reporter.h"

namespace v2 {
namespace {

using base::core::PropertyView;
using kiv_statistics::GetStatReporter;
using kiv_statistics::StatEventMsgReceive;

// Null while nobody would report it.
std::shared_ptr<StatEventMsgReceive> startReceiveEvent(const V2KIVChatroomContext& context) {
  if (!GetStatReporter().IsAccepting()) return nullptr;
  auto event = std::make_shared<StatEventMsgReceive>();
  event->user_id = kstd::toStdString(context.getEnterParams()->accountId);
  event->v2 = true;
  event->pre_handle_time = NTPClock::GetInstance().GetTimestamp();
  GetStatReporter().AddEvent(event, /*finish_now=*/false);
  return event;
}

void finishReceiveEvent(std::shared_ptr<StatEventMsgReceive> event, const PropertyView& message) {
  event->client_id = message.get_string(message_tag::kClientId);
  if (const std::string_view* times = message.find(message_tag::kStatistics)) {
    event->sender_times.ReadClientExtension(*times);
  }
  event->server_time = message.get_uint64(message_tag::kCreateTime);
  event->callback_time = NTPClock::GetInstance().GetTimestamp();
  event->type = kiv_statistics::ConversationType::kChatroom;
  event->from_account = message.get_string(message_tag::kSenderId);
  event->room_id = message.get_uint64(message_tag::kRoomId);
  GetStatReporter().FinishEvent(std::move(event));
}

}  // namespace

void notifyRouterChatroomKicked(const kbase::Unpack& body, V2KIVChatroomContext& context) {
  // First, so that not even a malformed kick is answered with a relogin.
  context.loginState().exitRequested = true;
  V2KIVChatroomKickedInfo info;
  info.kickedReason = static_cast<int32_t>(body.pop_uint32());
  info.serverExtension = body.pop_varstr();
  context.onChatroomKicked(info);
}

void notifyRouterReceiveChatroomMessage(const kbase::Unpack& body, V2KIVChatroomContext& context) {
  // Read where it lies in the packet, which outlives this call.
  PropertyView record;
  record.unmarshal(body);
  auto event = startReceiveEvent(context);

  // Built where the listeners will find it, in a list that the callback thread made ahead.
  kstd::vector<V2KIVChatroomMessage> batch = context.takeMessageList();
  V2KIVChatroomMessage& message = batch.front();
  readChatroomMessage(record, &context, /*live=*/true, message);
  context.fitMessageLists(message);
  handleRoomNotification(message, context);
  if (message.messageType == V2KIV_MESSAGE_TYPE_NOTIFICATION && !message.attachment) {
    KLOG_APP(
        "[notifyRouterReceiveChatroomMessage] Ignore notification message without attachment, "
        "attachment raw data: {0}",
        record.get_string(message_tag::kAttachment));
  } else {
    context.onReceiveMessages(std::move(batch));
  }

  if (event) finishReceiveEvent(std::move(event), record);
}

void notifyRouterChatroomCdnInfo(const kbase::Unpack& body, V2KIVChatroomContext& context) {
  const V2KIVChatroomCdnInfo info = propertyToChatroomCdnInfo(popProperty(body));
  if (const auto puller = context.getCdnMessagePuller()) puller->updateCdnInfo(info);
}

void notifyRouterChatroomTagsUpdated(const kbase::Unpack& body, V2KIVChatroomContext& context) {
  constexpr uint32_t kTags = 1;
  const nlohmann::json tags = parseJsonText(popProperty(body).get_string(kTags));
  if (tags.is_array()) context.onChatroomTagsUpdated(readJsonTexts(tags));
}

}  // namespace v2
