// From a call of enter() to the decision what it means for the present login.
#include "core/runtime/kiv_core.h"
#include "core_basics/ntp_clock.h"
#include "kiv_chatroom/v2_impl/client/client.h"
#include "kiv_chatroom/v2_impl/client/enter_arguments.h"
#include "kiv_chatroom/v2_impl/utilities/errors.h"

namespace v2 {

void V2KIVChatroomClientImpl::enter(kstd::string roomId, V2KIVChatroomEnterParams enterParams,
                                    V2KIVSuccessCallback<V2KIVChatroomEnterResult> success,
                                    V2KIVFailureCallback failure) {
  ApiTrace trace = openApiTrace("v2::V2KIVChatroomClientImpl::enter");
  KLOG_APP("[V2KIVChatroomClientImpl({0})::enter] roomId: {1}, enterParams: {2}", instanceId_,
           roomId, toJsonString(enterParams));
  // Drawn first: a destruction that this call does not see then cancels it.
  const uint64_t ticket = ++lastTicket_;
  if (destroyed_) {
    // There is no callback thread any more.
    runApplicationCode(instanceId_, "callback", [&] {
      failure(makeError(V2KIV_ERROR_CODE_ILLEGAL_STATE, {"context", "context is null"}));
    });
    return;
  }

  const uint64_t linkTimeout = context_->getInitOption()->linkOption.linkTimeout;
  if (const auto error = completeEnterArguments(instanceId_, roomId, linkTimeout, enterParams)) {
    trace->SetErrorCode(error->code);
    context_->invokeCallback("enter", failure, *error);
    return;
  }

  auto call = std::make_shared<EnterCall>(EnterCall{.ticket = ticket,
                                                    .trace = std::move(trace),
                                                    .roomId = std::move(roomId),
                                                    .params = std::move(enterParams),
                                                    .success = std::move(success),
                                                    .failure = std::move(failure),
                                                    .addresses = {}});
  context_->postToMiscThread([this, call = std::move(call)] { prepareLogin(call); });
}

// The link provider may take as long as it likes, and must not hold up a room that is entered.
void V2KIVChatroomClientImpl::prepareLogin(const std::shared_ptr<EnterCall>& call) {
  if (isCancelled(call->ticket)) return;
  const auto error = getLinkAddresses(instanceId_, call->roomId, call->params, call->addresses);
  if (!error) {
    postToCore([this, call] { login(*call); });
  } else if (!isCancelled(call->ticket)) {
    call->trace->SetErrorCode(error->code);
    context_->invokeCallback("enter", call->failure, *error);
  }
}

void V2KIVChatroomClientImpl::login(EnterCall& call) {
  if (isCancelled(call.ticket)) return;
  LoginState& state = context_->loginState();
  const V2KIVChatroomStatus status = context_->getChatroomStatus();
  const bool entered = status == V2KIV_CHATROOM_STATUS_ENTERED;
  const bool alreadyThere = entered && !leaving_ && !state.exitRequested &&
                            call.roomId == context_->getRoomId() &&
                            call.params == *context_->getEnterParams();

  // Unless it has had its success, the enter that is being served gets its answer now.
  if (!entered || state.loginAfterDisconnect) {
    context_->invokeCallback("enter", enterFailureCallback_, makeError(V2KIV_ERROR_CODE_CANCELLED));
  }
  adopt(call);
  if (alreadyThere) {
    context_->invokeCallback(
        "enter", enterSuccessCallback_,
        V2KIVChatroomEnterResult{context_->getChatroomInfo(), context_->getSelfMember()});
    return;
  }

  state.loginKeepingState = false;
  state.exitRequested = false;
  if (entered || leaving_) {
    KLOG_APP(
        "[V2KIVChatroomClientImpl({0})::login] already logged in, parameter changed, logout first",
        instanceId_);
    state.loginAfterDisconnect = true;
    if (!leaving_) doExit();
    return;
  }
  if (!isIdle(status)) {
    KLOG_APP("[V2KIVChatroomClientImpl({0})::login] under login process, restart login process",
             instanceId_);
  }
  context_->setLoginError({});
  connectLink();
}

// Makes the call the one that is being served. Until now a relogin has used its predecessor's room,
// account and addresses.
void V2KIVChatroomClientImpl::adopt(EnterCall& call) {
  servedTicket_ = call.ticket;
  enterSuccessCallback_ = std::move(call.success);
  enterFailureCallback_ = std::move(call.failure);
  context_->loginState().reloginCount = 0;
  context_->loginState().loginStartTime = static_cast<uint64_t>(NTPClock::GetLocalTimetick());
  if (const auto core = context_->core()) {
    core->SetTraceId({});
    core->SetUid(kstd::toStdString(call.params.accountId));
  }
  context_->setRoomId(kstd::toStdString(call.roomId));
  context_->setEnterParams(std::move(call.params));
  context_->setLinkAddresses(std::move(call.addresses));
}

}  // namespace v2
