#include "kiv_chatroom/kiv_chatroom_lib/misc/misc_manager.h"

#include "extension/log/log.h"

namespace kiv_chatroom {

void MiscManager::OnUploadSDKLogPush(const service::UploaerSDKLogParam& push) {
  GetInstance()->Feedback(push.room_id, "", nullptr);
}

void MiscManager::Feedback(int64_t /*room_id*/, const std::string& text,
                           const std::function<void(int)>& /*callback*/) {
  KLOG_APP("##feedback:{0}", text);
}

}  // namespace kiv_chatroom
