// What follows when the link has gone down, whether it was lost or closed.
#include <algorithm>
#include <iterator>

#include "core/runtime/kiv_core.h"
#include "kiv_chatroom/v2_impl/client/client.h"
#include "kiv_chatroom/v2_impl/utilities/errors.h"
#include "net/base/net_util.h"

namespace v2 {
namespace {

// The room is served from other addresses than those in use.
constexpr uint32_t kWrongServerUnit = 399;

// Trying again would get the same answer.
constexpr uint32_t kFinalLoginResults[] = {
    201,  // Handshake error.
    kWrongServerUnit,
    403,     // Forbidden.
    404,     // Not found.
    414,     // Parameter error.
    417,     // A second login is forbidden.
    101301,  // Messaging is disabled.
    101303,  // No such app key.
    101304,  // The bundle id check failed.
    102302,  // Invalid token.
    102303,  // Robots are not allowed.
    102404,  // No such account.
    102422,  // The account is banned.
    113303,  // The room is closing.
    113404,  // No such room.
    113406,  // The room is closed.
    113410,  // Rooms are disabled.
    114426,  // The account is on the room's block list.
    114437,  // The room is full.
    114449,  // A concurrent operation on the member.
};

constexpr int64_t kReloginDelaysMs[] = {1000, 2000, 3000};

V2KIVError loginResult(const kstd::optional<V2KIVError>& loginError) {
  return loginError ? *loginError : makeError(V2KIV_ERROR_CODE_DISCONNECTED);
}

}  // namespace

void V2KIVChatroomClientImpl::onDisconnected() {
  KLOG_APP("[V2KIVChatroomClientImpl({0})::onDisconnected] disconnected", instanceId_);
  weakFlag_.InvalidateWeakCallbacks();
  leaving_ = false;
  if (const auto core = context_->core()) core->DestroyLinkService();
  // An exit that has not reached this thread yet counts already.
  if (isCancelled(servedTicket_)) markExitRequested();

  LoginState& state = context_->loginState();
  const kstd::optional<V2KIVError> error = context_->getLoginError();
  context_->setChatroomStatus(V2KIV_CHATROOM_STATUS_DISCONNECTED, error);

  if (state.loginAfterDisconnect) {
    context_->setChatroomStatus(V2KIV_CHATROOM_STATUS_EXITED, error);
    state.loginAfterDisconnect = false;
    // A kick from the room that was being left says nothing about the next.
    state.exitRequested = false;
    context_->setLoginError({});
    KLOG_APP("[V2KIVChatroomClientImpl({0})::onDisconnected] should trigger login after disconnect",
             instanceId_);
    connectLink();
  } else if (state.exitRequested) {
    KLOG_APP("[V2KIVChatroomClientImpl({0})::onDisconnected] relogin ignored", instanceId_);
    // An exit has dropped the callbacks; a kick before the first entry leaves them to be answered.
    if (state.loginKeepingState) return finishExit(error);
    giveUp(loginResult(error), error);
  } else {
    reloginOrGiveUp(error);
  }
}

void V2KIVChatroomClientImpl::reloginOrGiveUp(const kstd::optional<V2KIVError>& loginError) {
  if (context_->getDynamicLinkTimeout() == 0) {
    KLOG_APP(
        "[V2KIVChatroomClientImpl({0})::onDisconnected] dynamic link timeout exausted, login api "
        "timeout, ignoring relogin and callback",
        instanceId_);
    const V2KIVError timeout = makeError(V2KIV_ERROR_CODE_TIMEOUT);
    return giveUp(timeout, timeout);
  }

  const V2KIVError result = loginResult(loginError);
  if (!context_->getCurrentLinkAddress()) {
    KLOG_APP(
        "[V2KIVChatroomClientImpl({0})::onDisconnected] relogin link address exhausted, ignoring "
        "relogin and callback",
        instanceId_);
    return giveUp(result, loginError);
  }

  if (result.code == kWrongServerUnit && context_->loginState().loginKeepingState) {
    if (!refreshLinkAddresses(loginError)) return;
  } else if (std::ranges::count(kFinalLoginResults, result.code) > 0) {
    KLOG_APP(
        "[V2KIVChatroomClientImpl({0})::onDisconnected] login result: {1}, ignoring relogin and "
        "callback",
        instanceId_, result.code);
    return giveUp(result, loginError);
  }
  relogin();
}

// Gives up, and answers false, when the provider fails.
bool V2KIVChatroomClientImpl::refreshLinkAddresses(const kstd::optional<V2KIVError>& loginError) {
  KLOG_APP(
      "[V2KIVChatroomClientImpl({0})::onDisconnected] login result: {1}, should relogin after "
      "request link addresses",
      instanceId_, kWrongServerUnit);
  std::vector<LinkAddress> addresses;
  if (const auto error = getLinkAddresses(instanceId_, context_->getRoomId(),
                                          *context_->getEnterParams(), addresses)) {
    giveUp(*error, loginError);
    return false;
  }
  context_->setLinkAddresses(std::move(addresses));
  return true;
}

void V2KIVChatroomClientImpl::relogin() {
  LoginState& state = context_->loginState();
  const uint32_t count = state.reloginCount++;
  const bool keeping = state.loginKeepingState;
  // A first login goes straight on to the next address.
  const int64_t delay = keeping ? kReloginDelaysMs[count % std::size(kReloginDelaysMs)] : 0;
  KLOG_APP(
      "[V2KIVChatroomClientImpl({0})::relogin] relogin count: {1}, login keeping state: {2}, "
      "relogin "
      "delay: {3}",
      instanceId_, count, keeping, delay);
  if (delay != 0) context_->setChatroomStatus(V2KIV_CHATROOM_STATUS_WAITING);

  const auto attempt = [this, keeping] {
    if (!keeping || net::IsOnline()) return connectLink();
    KLOG_APP("[V2KIVChatroomClientImpl({0})::relogin] network not alive, skip current relogin",
             instanceId_);
    onDisconnected();
  };
  if (const auto core = context_->core()) {
    core->PostDelayedTask(weakFlag_.ToWeakCallback(attempt), delay);
  }
}

void V2KIVChatroomClientImpl::giveUp(const V2KIVError& failure,
                                     const kstd::optional<V2KIVError>& statusError) {
  // The application may have called exit() while its link provider was being asked.
  if (isCancelled(servedTicket_)) markExitRequested();
  context_->invokeCallback("onDisconnected", enterFailureCallback_, failure);
  finishExit(statusError);
}

}  // namespace v2
