#include "kiv_chatroom/kiv_chatroom_service/room_service.h"

#include "extension/any.h"
#include "extension/log/log.h"
#include "kiv_chatroom/kiv_chatroom_service/room_cores.h"

namespace kiv_chatroom::service {
namespace {

// The link can go between a caller's look at the login and its request's turn on the core thread.
// The core lets the room's own requests out whatever the login, and this one would wait out its
// time. A login is left to do so: a time-out is tried again, and a lost link is not.
bool HasMissedItsLink(const IKivCore& core, const LinkFrame& frame) {
  return frame.service_id == service_id::kChatRoom && frame.command_id != room_command::kAuth &&
         core.IsDisconnectReported();
}

}  // namespace

std::shared_ptr<IKivCore> RoomService::GetRoomCore() const {
  auto core = GetCore();
  return core && IsRoomCore(room_id_, *core) ? core : nullptr;
}

bool RoomService::IsLoggedIn() const {
  const auto core = GetCore();
  return core && core->IsLoggedIn();
}

bool RoomService::OnPacket(const LinkFrame& frame, const kbase::Unpack& body) {
  return HandlePacket(frame, body) != kOnPacketCommandNotSupport;
}

bool RoomService::OnWaitablePacket(const LinkFrame& frame, const kbase::Unpack& body,
                                   const base::core::CoreCallback& waiting) {
  if (frame.result_code != code::kSuccess) {
    KLOG_WAR("{0} Service OnWaitablePacket command id {1} res error: {2}", name_, frame.command_id,
             frame.result_code);
  }
  const auto* on_reply = kbase::any_cast<ReplyHandler>(&waiting.request_data);
  if (!on_reply) return false;
  (*on_reply)(frame, body);
  return true;
}

void RoomService::Post(std::function<void()> task, int64_t delay_ms) {
  const auto core = GetCore();
  if (!core) return;
  auto guarded = [weak = weak_from_this(), task = std::move(task)] {
    if (const auto self = weak.lock()) task();
  };
  if (delay_ms > 0) {
    core->PostDelayedTask(std::move(guarded), delay_ms);
  } else {
    core->PostTask(std::move(guarded));
  }
}

void RoomService::SendRequest(uint8_t command, const std::string& body, ReplyHandler on_reply) {
  constexpr uint64_t kProtocolTimeout = 0;
  const auto core = GetRoomCore();
  if (!core) {
    KLOG_APP("{0} Service SendPacket command id {1} local error: ", name_, command);
    return;
  }
  LinkFrame frame(static_cast<uint8_t>(service_id()), command);
  if (HasMissedItsLink(*core, frame)) {
    frame.result_code = code::kConnectionError;
    return on_reply(frame, {});
  }
  core->SendWaitablePacket(frame, kbase::Rawmable(body), {.request_data = std::move(on_reply)},
                           kProtocolTimeout);
}

bool RoomService::CheckPacketCode(const LinkFrame& frame) const {
  if (frame.result_code == code::kSuccess) return true;
  KLOG_WAR("{0} Service OnPacket command id {1} res error: {2}", name_, frame.command_id,
           frame.result_code);
  return false;
}

}  // namespace kiv_chatroom::service
