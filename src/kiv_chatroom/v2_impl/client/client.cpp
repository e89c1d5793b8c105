/*
 * Serves the client's calls that don't drive a login: the app key, the room's info and the
 * listeners, plus the hop onto the core thread that entering and leaving rely on. State lives in
 * the shared context, which also hands out the core. After destruction has begun, the info and
 * listener calls return quietly, while an app key update answers with an error.
 */
#include "kiv_chatroom/v2_impl/client/client.h"

#include "core/runtime/kiv_core.h"
#include "kiv_chatroom/v2_impl/antispam/client_antispam.h"
#include "kiv_chatroom/v2_impl/utilities/errors.h"

namespace v2 {

// The context must not be null. It is moved into context_ first, so the later members read it from
// there, in their order of declaration.
V2KIVChatroomClientImpl::V2KIVChatroomClientImpl(std::shared_ptr<V2KIVChatroomContext> context)
    : context_(std::move(context)),
      instanceId_(context_->instanceId()),
      chatroomService_(context_),
      storageService_(context_),
      queueService_(context_) {
  context_->antispam().loadCache();
}

kstd::optional<V2KIVError> V2KIVChatroomClientImpl::updateAppKey(kstd::string appKey) {
  const ApiTrace trace = openApiTrace("v2::V2KIVChatroomClientImpl::updateAppKey");
  KLOG_APP("[V2KIVChatroomClientImpl({0})::updateAppKey] new app key: {1}", instanceId_,
           kbase::MaskSecret(appKey));
  const auto refuse = [&](uint32_t code, const char* subject, const char* reason) {
    trace->SetErrorCode(code);
    return makeError(code, {subject, reason});
  };
  if (appKey.empty()) return refuse(V2KIV_ERROR_CODE_INVALID_PARAMETER, "appkey", "invalid appkey");
  if (destroyed_) return refuse(V2KIV_ERROR_CODE_ILLEGAL_STATE, "context", "context is null");
  const auto core = context_->core();
  if (!core) return refuse(V2KIV_ERROR_CODE_ILLEGAL_STATE, "core", "core is null");
  // A login copies the init options into its request, so the key changes only between logins.
  if (!isIdle(context_->getChatroomStatus())) {
    return refuse(V2KIV_ERROR_CODE_ILLEGAL_STATE, "status",
                  "chatroom is not exited or disconnected");
  }

  // Works on a copy and stores it back whole. An unchanged key succeeds without touching the core.
  V2KIVInitOption option = *context_->getInitOption();
  if (option.appkey == appKey) return kstd::nullopt;
  core->SetAppToken(kstd::toStdString(appKey), /*clean=*/false);
  option.appkey = std::move(appKey);
  context_->setInitOption(std::move(option));
  return kstd::nullopt;
}

V2KIVChatroomInfo V2KIVChatroomClientImpl::getChatroomInfo() {
  if (destroyed_) return {};
  const ApiTrace trace = openApiTrace("v2::V2KIVChatroomClientImpl::getChatroomInfo");
  V2KIVChatroomInfo info = context_->getChatroomInfo();
  KLOG_APP("[V2KIVChatroomClientImpl({0})::getChatroomInfo] roomInfo:{1}", instanceId_,
           toJsonString(info));
  return info;
}

void V2KIVChatroomClientImpl::addChatroomClientListener(V2KIVChatroomClientListener listener) {
  if (destroyed_) return;
  const ApiTrace trace = openApiTrace("v2::V2KIVChatroomClientImpl::addChatroomClientListener");
  KLOG_APP("[V2KIVChatroomClientImpl({0})::addChatroomClientListener]", instanceId_);
  context_->addChatroomClientListener(std::move(listener));
}

void V2KIVChatroomClientImpl::removeChatroomClientListener(V2KIVChatroomClientListener listener) {
  if (destroyed_) return;
  const ApiTrace trace = openApiTrace("v2::V2KIVChatroomClientImpl::removeChatroomClientListener");
  KLOG_APP("[V2KIVChatroomClientImpl({0})::removeChatroomClientListener]", instanceId_);
  context_->removeChatroomClientListener(listener);
}

// False means that the task will not run. exitSync() depends on this: it would otherwise wait
// forever for a task nobody took.
bool V2KIVChatroomClientImpl::postToCore(std::function<void()> task) const {
  const auto core = context_->core();
  return core && core->PostTask(std::move(task));
}

}  // namespace v2
