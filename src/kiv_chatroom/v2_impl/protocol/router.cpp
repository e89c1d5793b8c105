#include "kiv_chatroom/v2_impl/protocol/router.h"

#include <algorithm>
#include <exception>
#include <string>

#include "kiv_chatroom/v2_impl/context/context.h"
#include "kiv_chatroom/v2_impl/protocol/protocol_ids.h"
#include "kiv_chatroom/v2_impl/protocol/push_handlers.h"
#include "kiv_chatroom/v2_impl/utilities/errors.h"

namespace v2 {
namespace {

using base::core::LinkFrame;

struct PushRoute {
  uint8_t command;
  void (*handler)(const kbase::Unpack& body, V2KIVChatroomContext& context);
};

constexpr PushRoute kRoomPushes[] = {
    {classic_command::kKicked, notifyRouterChatroomKicked},
    {classic_command::kMessage, notifyRouterReceiveChatroomMessage},
    {classic_command::kCdnInfo, notifyRouterChatroomCdnInfo},
    {classic_command::kTagsUpdated, notifyRouterChatroomTagsUpdated},
};

bool isRelay(const LinkFrame& frame) {
  return frame.service_id == service_id::kNotify &&
         std::ranges::count(notify_command::kRelays, frame.command_id) > 0;
}

// Reads up to the body of the packet that a relay carries, and answers its header.
LinkFrame notifyRouterNotificationProtocol(const kbase::Unpack& body) {
  const uint64_t messageId = body.pop_uint64();
  LinkFrame inner;
  inner.unmarshal(body);
  KLOG_APP("[notifyRouterNotificationProtocol] msgId: {0}, serviceId: {1}, commandId: {2}",
           messageId, inner.service_id, inner.command_id);
  return inner;
}

bool handlePush(const LinkFrame& frame, const kbase::Unpack& body, V2KIVChatroomContext& context) {
  if (frame.service_id != service_id::kClassicChatroom) return false;
  const auto* route = std::ranges::find(kRoomPushes, frame.command_id, &PushRoute::command);
  if (route == std::end(kRoomPushes)) return false;
  route->handler(body, context);
  return true;
}

}  // namespace

V2KIVError makeRequestError(uint32_t code, const LinkFrame& frame) {
  V2KIVError error = makeError(code, {"serviceID", std::to_string(frame.service_id)});
  error.detail["commandID"] = std::to_string(frame.command_id);
  return error;
}

void translateResultCode(uint8_t serviceId, uint32_t& code) {
  constexpr uint8_t kFirstPackingService = 26;
  constexpr uint32_t kFirstPackedCode = 1001;
  // These are the client's own. The modules above them are counted one further.
  constexpr uint32_t kFirstReservedCode = 20000;
  constexpr uint32_t kLastReservedCode = 20099;
  constexpr uint32_t kFirstShiftedModule = 39;
  constexpr uint32_t kNumbersPerModule = 512;

  if (serviceId < kFirstPackingService || code < kFirstPackedCode) return;
  if (code >= kFirstReservedCode && code <= kLastReservedCode) return;
  const uint32_t module = code / kNumbersPerModule;
  const uint32_t shift = module < kFirstShiftedModule ? 1 : 2;
  code = (100 + module - shift) * 1000 + code % kNumbersPerModule;
}

bool V2KIVChatroomProtocolRouter::notifyPacketRouter(V2KIVChatroomContext& context,
                                                     const LinkFrame& frame,
                                                     const kbase::Unpack& body) {
  const kbase::Unpack rest = body;
  bool relayed = false;
  try {
    // Relays may nest as deeply as the peer likes, so they are not unwrapped by recursion.
    LinkFrame inner = frame;
    for (; isRelay(inner); relayed = true) inner = notifyRouterNotificationProtocol(rest);
    return handlePush(inner, rest, context) || relayed;
  } catch (const std::exception& exception) {
    KLOG_APP("notifyPacketRouter exception: {0}", exception.what());
    return relayed;
  }
}

bool V2KIVChatroomProtocolRouter::waitablePacketRouter(V2KIVChatroomContext& context,
                                                       const LinkFrame& frame,
                                                       const kbase::Unpack& body,
                                                       const base::core::CoreCallback& waiting) {
  const kbase::any& failure = waiting.request_data;
  if (!kbase::any_cast<V2KIVFailureCallback>(&failure) &&
      !kbase::any_cast<ImmediateFailure>(&failure)) {
    return false;
  }

  uint32_t code = frame.result_code;
  if (code == LinkFrame::kSuccess) {
    try {
      ProtocolPackage package(body);
      waiting.result_sink(&package);
      return true;
    } catch (const std::exception& exception) {
      KLOG_APP("waitablePacketRouter exception: {0}", exception.what());
      code = V2KIV_ERROR_CODE_INTERNAL;
    }
  }
  context.failRequest("waitablePacketRouter", failure, makeRequestError(code, frame));
  return true;
}

}  // namespace v2
