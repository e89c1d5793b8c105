#include <exception>

#include "core/runtime/kiv_core.h"
#include "core_basics/ntp_clock.h"
#include "kiv_chatroom/v2_impl/context/context.h"
#include "kiv_chatroom/v2_impl/protocol/requests.h"
#include "kiv_chatroom/v2_impl/protocol/router.h"
#include "kiv_chatroom/v2_impl/utilities/errors.h"

namespace v2 {

std::shared_ptr<base::core::IKivCore> V2KIVChatroomContext::getCore(
    const V2KIVFailureCallback& failure, bool checkStatus) const {
  return getCoreOrFail(failure, checkStatus);
}

std::shared_ptr<base::core::IKivCore> V2KIVChatroomContext::getCoreOrFail(const kbase::any& failure,
                                                                          bool checkStatus) const {
  const V2KIVChatroomStatus status = chatroomStatus_;
  if (checkStatus && status != V2KIV_CHATROOM_STATUS_ENTERED) {
    failRequest(
        "getCore", failure,
        makeError(V2KIV_ERROR_CODE_ILLEGAL_STATE, {"chatroomStatus", chatroomStatusText(status)}));
    return nullptr;
  }
  auto core = core_.lock();
  if (!core) failRequest("getCore", failure, makeError(V2KIV_ERROR_CODE_MISUSE, {"core", "null"}));
  return core;
}

void V2KIVChatroomContext::failRequest(std::string_view name, const kbase::any& failure,
                                       const V2KIVError& error) const {
  if (const auto* posted = kbase::any_cast<V2KIVFailureCallback>(&failure)) {
    invokeCallback(name, *posted, error);
  } else {
    kbase::any_cast<const ImmediateFailure&>(failure).handler(error);
  }
}

void V2KIVChatroomContext::sendRequest(const ProtocolRequest& request, ReplyReader readReply,
                                       kbase::any failure, bool checkStatus, uint64_t timeoutMs) {
  const auto core = getCoreOrFail(failure, checkStatus);
  if (!core) return;

  base::core::CoreCallback waiting;
  waiting.request_data = std::move(failure);
  waiting.result_sink = [weakSelf = weak_from_this(), readReply = std::move(readReply)](
                            base::core::IAsynCallbackParam* package) {
    const auto self = weakSelf.lock();
    if (self && package) readReply(static_cast<ProtocolPackage*>(package)->body, *self);
  };
  base::core::LinkFrame frame = request.frame();
  try {
    core->SendWaitablePacket(frame, request, waiting, timeoutMs);
  } catch (const std::exception& exception) {
    KLOG_ERR("[V2KIVChatroomContext] sendWaitablePacket exception: {0}", exception.what());
    failRequest("sendWaitablePacket", waiting.request_data,
                makeRequestError(V2KIV_ERROR_CODE_PROTOCOL_SEND_FAILED, frame));
  }
}

void V2KIVChatroomContext::syncServerTime() {
  NTPClock::GetInstance().MarkRequestStart();
  sendWaitablePacket<GetServerTimeResponse>(
      GetServerTimeRequest(),
      [](const GetServerTimeResponse& serverTime) {
        NTPClock& clock = NTPClock::GetInstance();
        clock.Update(serverTime.value, static_cast<uint32_t>(clock.GetRequestElapsed()));
      },
      V2KIVFailureCallback());
}

}  // namespace v2
