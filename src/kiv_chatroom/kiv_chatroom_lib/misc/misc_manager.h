#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "extension/callback/weak_callback.h"
#include "extension/memory/singleton.h"
#include "kiv_chatroom/kiv_chatroom_service/misc/misc_service.h"

namespace kiv_chatroom {

struct UploadCompletedCallbackParam;

// Answers the server's requests for the library's log: packs it, uploads the archive and reports
// its address. Any thread; the files are read on the global misc thread.
class MiscManager : public kbase::Singleton<MiscManager>, public kbase::SupportWeakCallback {
 public:
  // The callback of every entered room's misc service.
  static void OnUploadSDKLogPush(const service::UploaerSDKLogParam& push);

  // Logs the text, and uploads the log a moment later. `callback`, which may be empty, gets the
  // code with which the server takes the log's address; it is not called when there is none to
  // report.
  void Feedback(int64_t room_id, const std::string& text, const std::function<void(int)>& callback);

 private:
  static void UploadSDKLog(int64_t room_id, const std::function<void(int)>& callback);
  static void OnUploadSDKLogCompleted(int64_t room_id, const std::function<void(int)>& callback,
                                      const UploadCompletedCallbackParam& result);
};

}  // namespace kiv_chatroom
