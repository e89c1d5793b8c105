#include "core/runtime/kiv_core.h"
#include "kiv_chatroom/v2_impl/cdn/cdn_message_puller.h"
#include "kiv_chatroom/v2_impl/context/context.h"
#include "kiv_chatroom/v2_impl/storage/chatroom_storage.h"

namespace v2 {
namespace {

namespace login_status = base::core::login_status;

struct StatusRow {
  const char* text;
  int32_t coreLoginStatus;
};

// Indexed by V2KIVChatroomStatus.
constexpr StatusRow kStatuses[] = {
    {"disconnected", login_status::kLoggedOut}, {"waiting", login_status::kLoggedOut},
    {"connecting", login_status::kLoggingIn},   {"connected", login_status::kLoggingIn},
    {"entering", login_status::kLoggingIn},     {"entered", login_status::kLoggedIn},
    {"exited", login_status::kLoggedOut},
};

}  // namespace

const char* chatroomStatusText(V2KIVChatroomStatus status) { return kStatuses[status].text; }

void V2KIVChatroomContext::setChatroomStatus(V2KIVChatroomStatus status,
                                             const kstd::optional<V2KIVError>& error) {
  std::unique_lock lock(mutex_);
  if (status == chatroomStatus_) return;
  KLOG_APP("[V2KIVChatroomContext({0})::setChatroomStatus] status: {1}, error: {2}", instanceId_,
           chatroomStatusText(status), error ? toJsonString(*error) : "");
  if (const auto core = core_.lock()) core->SetLoginStatus(kStatuses[status].coreLoginStatus);
  announceStatus(chatroomStatus_.exchange(status), error);
  if (status != V2KIV_CHATROOM_STATUS_EXITED) return;

  // Both wait for work in flight, which may need the lock.
  const auto storage = std::exchange(storage_, nullptr);
  const auto puller = std::exchange(cdnMessagePuller_, nullptr);
  lock.unlock();
  if (storage) storage->uninitialize();
}

void V2KIVChatroomContext::announceStatus(V2KIVChatroomStatus previous,
                                          const kstd::optional<V2KIVError>& error) {
  using Listener = V2KIVChatroomClientListener;
  const V2KIVChatroomStatus status = chatroomStatus_;
  chatroomClientListeners_.notify(dispatcher_, "chatroomClientListeners_::onChatroomStatus",
                                  &Listener::onChatroomStatus, status, error);
  recordStatusStatistics(previous, error);

  if (status == V2KIV_CHATROOM_STATUS_ENTERED) {
    initStorageAndCdnPuller();
    chatroomClientListeners_.notify(dispatcher_, "chatroomClientListeners_::onChatroomEntered",
                                    &Listener::onChatroomEntered);
  }
  // A first login that merely failed has left no room.
  if (status == V2KIV_CHATROOM_STATUS_EXITED &&
      (login_.loginKeepingState || login_.exitRequested || login_.loginAfterDisconnect)) {
    chatroomClientListeners_.notify(dispatcher_, "chatroomClientListeners_::onChatroomExited",
                                    &Listener::onChatroomExited, error);
  }
}

void V2KIVChatroomContext::initStorageAndCdnPuller() {
  // Transfers outlast a relogin; pulling starts afresh with the settings of each entry.
  if (!storage_) {
    storage_ = std::make_shared<V2KIVChatroomStorage>(shared_from_this());
    storage_->initialize();
  }
  cdnMessagePuller_ = std::make_shared<V2KIVChatroomCdnMessagePuller>(shared_from_this());
}

}  // namespace v2
