#include "kiv_chatroom/kiv_chatroom_service/notify/notify_service.h"

#include "extension/log/log.h"

namespace base::core {

void NotifyFrame::marshal(kbase::Pack& pack) const {
  pack.push_uint64(message_id);
  inner.marshal_inner(pack);
}

void NotifyFrame::unmarshal(const kbase::Unpack& unpack) {
  message_id = unpack.pop_uint64();
  inner.unmarshal(unpack);
}

}  // namespace base::core

namespace kiv_chatroom::service {
namespace {

constexpr uint8_t kNotifyCommand = 10;
constexpr uint8_t kSecondNotifyCommand = 11;

const char* ResultName(int result) {
  switch (result) {
    case kOnPacketLinkFrameError:
      return "kOnPacketLinkFrameError";
    case kOnPacketCommandNotSupport:
      return "kOnPacketCommandNotSupport";
    case kOnPacketLocalError:
      return "kOnPacketLocalError";
    default:
      return "Success";
  }
}

int Deliver(base::core::IService& target, const LinkFrame& frame, const kbase::Unpack& body) {
  if (auto* service = dynamic_cast<RoomService*>(&target)) {
    return service->HandlePacket(frame, body);
  }
  return target.OnPacket(frame, body) ? kOnPacketSuccess : kOnPacketCommandNotSupport;
}

}  // namespace

int NotifyService::HandlePacket(const LinkFrame& frame, const kbase::Unpack& body) {
  if (frame.result_code != code::kSuccess) return kOnPacketSuccess;
  if (frame.command_id != kNotifyCommand && frame.command_id != kSecondNotifyCommand) {
    return kOnPacketCommandNotSupport;
  }
  base::core::NotifyFrame notify;
  notify.unmarshal(body);
  notify.inner.side_value = notify.message_id;
  notify.inner.serial = frame.serial;
  notify.inner.side_flag = frame.side_flag;
  notify.inner.link_lost = frame.link_lost;
  return Relay(notify.inner, body);
}

int NotifyService::Relay(const LinkFrame& frame, const kbase::Unpack& body) {
  if (frame.service_id == kServiceId) return kOnPacketSuccess;
  const auto core = GetCore();
  if (!core) return kOnPacketLocalError;

  int result = kOnPacketCommandNotSupport;
  if (const auto target = core->GetService(frame.service_id)) {
    try {
      result = Deliver(*target, frame, body);
    } catch (const std::exception&) {
      KLOG_APP(
          "-----------------ChatRoom({0}) NotifyService::OnPacket "
          "error---------------------------SID {1} CID {2}",
          room_id(), frame.service_id, frame.command_id);
      return kOnPacketCommandNotSupport;
    }
  } else {
    KLOG_APP("ChatRoom({0}) NotifyService::OnPacket: Service Not Found, SID: {1}", room_id(),
             frame.service_id);
  }
  KLOG_APP("ChatRoom({0}) NotifyService::OnPacket: {1}, SID {2} CID {3} KEY {4}", room_id(),
           ResultName(result), frame.service_id, frame.command_id, frame.key);
  return result;
}

}  // namespace kiv_chatroom::service
