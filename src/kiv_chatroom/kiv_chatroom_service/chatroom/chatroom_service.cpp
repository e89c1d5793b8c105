/*
 * Connects a chat room's link to the application: it keeps the login data and the callbacks, sorts
 * incoming packets by command, and feeds content-delivery settings to the puller. OnLoad creates
 * the puller and the message excluder, so it has to run before a packet can change those settings.
 * Messages that the puller delivers are posted to the service before they are handed on.
 */
#include "kiv_chatroom/kiv_chatroom_service/chatroom/chatroom_service.h"

#include <utility>

#include "core_basics/ntp_clock.h"
#include "extension/log/log.h"
#include "kiv_chatroom/kiv_chatroom_service/cdn/chatroom_cdn_barrage.h"
#include "kiv_chatroom/kiv_chatroom_service/room_cores.h"
#include "net/base/ip_stack.h"

namespace kiv_chatroom::service {
namespace {

// A plain function without a captured service: it finds the room through the core that the
// parameter names, and does nothing when that core or its service has gone.
void ForwardResendTimeout(base::core::IAsynCallbackParam* param) {
  const auto& timeout = dynamic_cast<base::core::ResendTimeoutCoreCallbackParam&>(*param);
  if (const auto room = GetService<IChatRoomService>(timeout.core.lock())) {
    room->OnStreamingPacketsTimeout(timeout.serials);
  }
}

}  // namespace

ChatRoomService::ChatRoomService(int64_t room_id)
    : IChatRoomService(room_id), config_(base::core::GlobalConfig::GetInstance()) {}

ChatRoomService::~ChatRoomService() = default;

// Does what the constructor cannot, since weak_from_this() works only once a std::shared_ptr owns
// the service.
bool ChatRoomService::OnLoad() {
  net::SetIPStackPolicy(net::IPStackPolicy::kPerHost);

  // The limits are read from the configuration once, at this point.
  excluder_.emplace(config_->repeatedMessageExcluderMaxCount.load(),
                    static_cast<uint64_t>(config_->repeatedMessageExcluderMaxTime.load()));

  // The service owns the puller, so the callback holds the service weakly; a strong pointer would
  // form a cycle and neither would be freed.
  cdn_ = std::make_shared<ChatroomCDNBarrage>(
      room_id(), [this, weak = weak_from_this()](std::vector<ReceiveChatRoomMsgParam> pulled) {
        // Runs on the puller's thread. The lock keeps `this` valid until Post has taken the
        // messages.
        const auto self = weak.lock();
        if (!self) return;
        Post([this, pulled = std::move(pulled)]() mutable { DeliverReceivedMsgs(pulled); });
      });
  return true;
}

void ChatRoomService::Init(ChatRoomLogin login) {
  location_enabled_ = login.location_enabled;
  login_tags_ = std::move(login.tags);
  // Read from the member, because the tags have already been moved out of `login`.
  account_ = login_tags_.get_string(login_tag::kAccount);
  app_key_ = login_tags_.get_string(login_tag::kAppKey);
  token_ = std::move(login.token);
  addresses_ = std::move(login.addresses);
  if (location_enabled_) {
    // A login with location carries all four values.
    for (uint32_t tag = login_tag::kLocationX; tag <= login_tag::kLocationDistance; ++tag) {
      if (!login_tags_.has(tag)) login_tags_.put_double(tag, 0);
    }
  }

  const auto core = GetRoomCore();
  // Without a core the login data is kept, but no resend callback is set.
  if (!core) return;
  KLOG_APP(
      "[chatroom-service] init chatroom service, room ID: {0}, core ID: {1}, enable location info: "
      "{2}",
      room_id(), core->GetCoreId(), location_enabled_);
  core->SetStreamingPacketCallback(ForwardResendTimeout);
}

void ChatRoomService::SetEnterCallback(ResultCallback<EnterChatRoomParam> callback) {
  callbacks_.enter = std::move(callback);
}

void ChatRoomService::SetExitCallback(ResultCallback<ExitChatRoomParam> callback) {
  callbacks_.exit = std::move(callback);
}

void ChatRoomService::SetSendMsgAckCallback(ResultCallback<SendChatRoomMsgAckParam> callback) {
  callbacks_.send_msg_ack = std::move(callback);
}

void ChatRoomService::SetReceiveMsgCallback(ResultCallback<ReceiveChatRoomMsgParam> callback) {
  callbacks_.receive_msg = std::move(callback);
}

void ChatRoomService::SetReceiveMsgsCallback(ResultCallback<ReceiveChatRoomMsgsParam> callback) {
  callbacks_.receive_msgs = std::move(callback);
}

void ChatRoomService::SetTagsChangedCallback(
    ResultCallback<ReceiveChatRoomTagsChangedParam> callback) {
  callbacks_.tags_changed = std::move(callback);
}

void ChatRoomService::SetHeartPingTimeoutCallback(ResultCallback<HeartPingTimeoutParam> callback) {
  callbacks_.heart_ping_timeout = std::move(callback);
}

// Both providers are replaced together, so a caller that wants to change one has to pass the other
// again.
void ChatRoomService::SetLoginProviders(LoginProvider token, LoginProvider extension) {
  callbacks_.login_token = std::move(token);
  callbacks_.login_extension = std::move(extension);
}

// Checks the result code for every packet. Pushes are acted on only when it is a success, while
// the answers to sending and leaving are handled either way, so that a failure is processed too.
// Returns the packet's own code, or kOnPacketCommandNotSupport for an unlisted command.
int ChatRoomService::HandlePacket(const LinkFrame& frame, const kbase::Unpack& body) {
  const bool succeeded = CheckPacketCode(frame);
  switch (frame.command_id) {
    case room_command::kReceiveMsg:
      if (succeeded) OnReceiveMsgPush(body);
      break;
    case room_command::kSendMsg:
      // The serial comes from the frame, not the body, and is set in the result in advance.
      HandleSendMsgAck(ReadResult<SendChatRoomMsgAckParam>(frame, body, {.serial = frame.serial}));
      break;
    case room_command::kKicked:
      if (succeeded) OnKicked(frame, body);
      break;
    case room_command::kExit:
      OnExitResult(frame);
      break;
    case room_command::kCdnInfoChanged:
      if (succeeded) {
        ChatRoomCDNInfoChangeNotify change;
        // Throws on a body that ends early, in which case the present settings stay untouched.
        change.unmarshal(body);
        ApplyCdnInfo(change.cdn_info);
      }
      break;
    case room_command::kTagsChanged:
      if (succeeded) OnTagsChangedPush(frame, body);
      break;
    default:
      KLOG_APP("ChatRoom Service OnPacket command id {0} is not support", frame.command_id);
      return kOnPacketCommandNotSupport;
  }
  return static_cast<int>(frame.result_code);
}

void ChatRoomService::OnTagsChangedPush(const LinkFrame& frame, const kbase::Unpack& body) const {
  const auto change = ReadResult<ReceiveChatRoomTagsChangedParam>(frame, body);
  // The application hears of the change only while the room still has its core.
  if (callbacks_.tags_changed && GetRoomCore()) callbacks_.tags_changed(change);
}

void ChatRoomService::OnHeartPingTimeout(const HeartPingTimeoutParam& timeout) const {
  if (callbacks_.heart_ping_timeout) callbacks_.heart_ping_timeout(timeout);
}

// Starts from a copy of the present settings, because a record may hold only some of the fields
// and Apply leaves the others alone. UpdateCDNInfo then stores the result and starts, restarts or
// stops the polling to match.
void ChatRoomService::ApplyCdnInfo(const Property& record) {
  CDNInfo info = cdn_->GetCDNInfo();
  info.Apply(record, static_cast<uint64_t>(NTPClock::GetLocalTimetick()));
  cdn_->UpdateCDNInfo(std::move(info));
}

}  // namespace kiv_chatroom::service
