// Leaving the room, and the end of the instance.
#include <future>

#include "core/runtime/core_registry.h"
#include "kiv_chatroom/v2_impl/client/client.h"
#include "kiv_chatroom/v2_impl/protocol/requests.h"
#include "kiv_chatroom/v2_impl/storage/chatroom_storage.h"
#include "kiv_chatroom/v2_impl/utilities/errors.h"

namespace v2 {

void V2KIVChatroomClientImpl::exit() {
  if (destroyed_) return;
  const ApiTrace trace = openApiTrace("v2::V2KIVChatroomClientImpl::exit");
  KLOG_APP("[V2KIVChatroomClientImpl({0})::exit]", instanceId_);
  cancelEnters();
  postToCore([this] { leave(); });
}

// No login may begin any more, and the one under way ends without a word to its callbacks.
void V2KIVChatroomClientImpl::markExitRequested() {
  LoginState& state = context_->loginState();
  state.exitRequested = true;
  state.loginKeepingState = false;
  state.loginAfterDisconnect = false;
  enterSuccessCallback_ = nullptr;
  enterFailureCallback_ = nullptr;

  const V2KIVChatroomStatus status = context_->getChatroomStatus();
  if (status == V2KIV_CHATROOM_STATUS_ENTERED || status == V2KIV_CHATROOM_STATUS_WAITING) {
    context_->setLoginError({});
  } else if (lastCancelledTicket_ != 0) {
    context_->setLoginError(makeError(V2KIV_ERROR_CODE_CANCELLED));
  }
}

void V2KIVChatroomClientImpl::leave() {
  const V2KIVChatroomStatus status = context_->getChatroomStatus();
  if (status == V2KIV_CHATROOM_STATUS_EXITED) return finishExit({});
  if (const auto core = context_->core()) core->SetTraceId({});
  markExitRequested();
  if (leaving_) return;
  if (status == V2KIV_CHATROOM_STATUS_ENTERED) return doExit();
  leaving_ = true;
  disconnectLink();
}

void V2KIVChatroomClientImpl::doExit() {
  leaving_ = true;
  const auto onReply = [this](const ChatroomExitResponse&) { disconnectLink(); };
  const auto onFailure = [this](const V2KIVError& error) {
    KLOG_APP("[V2KIVChatroomClientImpl({0})::doExit] treat exit as success, error: {1}",
             instanceId_, toJsonString(error));
    disconnectLink();
  };
  context_->sendWaitablePacket<ChatroomExitResponse>(
      ChatroomExitRequest(), weakFlag_.ToWeakCallback(onReply),
      ImmediateFailure{weakFlag_.ToWeakCallback(onFailure)});
}

// A link that is still connecting has no socket whose closing the core could report, so the client
// always reports to itself. It does so in a task of its own, as it may be inside a core's report.
void V2KIVChatroomClientImpl::disconnectLink() {
  const auto core = context_->core();
  if (!core) return;
  KLOG_APP("[V2KIVChatroomClientImpl({0})::disconnectLink] called", instanceId_);
  weakFlag_.InvalidateWeakCallbacks();
  core->DestroyLinkService();
  core->PostTask(weakFlag_.ToWeakCallback([this] { onDisconnected(); }));
}

void V2KIVChatroomClientImpl::finishExit(const kstd::optional<V2KIVError>& error) {
  context_->setChatroomStatus(V2KIV_CHATROOM_STATUS_EXITED, error);
  enterSuccessCallback_ = nullptr;
  enterFailureCallback_ = nullptr;
  if (onExited_) std::exchange(onExited_, nullptr)();
}

void V2KIVChatroomClientImpl::destroy() {
  std::call_once(destroyOnce_, [this] {
    destroyed_ = true;
    uninitStorage();
    exitSync();
    cleanup();
  });
}

void V2KIVChatroomClientImpl::uninitStorage() {
  if (const auto storage = context_->getStorage()) storage->uninitialize();
}

// The time-out of the exit request bounds the wait.
void V2KIVChatroomClientImpl::exitSync() {
  KLOG_APP("[V2KIVChatroomClientImpl({0})::exitSync]", instanceId_);
  cancelEnters();
  const auto exited = std::make_shared<std::promise<void>>();
  const std::future<void> done = exited->get_future();
  const bool posted = postToCore([this, exited] {
    if (isIdle(context_->getChatroomStatus())) return exited->set_value();
    onExited_ = [exited] { exited->set_value(); };
    leave();
  });
  if (posted) done.wait();
}

void V2KIVChatroomClientImpl::cleanup() {
  KLOG_APP("[V2KIVChatroomClientImpl({0})::cleanup]", instanceId_);
  if (const auto core = context_->core()) {
    core->Clean();
    base::core::RemoveKivCore(core->GetCoreLine(), core->GetCoreId());
  }
  enterSuccessCallback_ = nullptr;
  enterFailureCallback_ = nullptr;
  context_->releaseResources();
}

}  // namespace v2
