#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "extension/memory/singleton.h"
#include "kiv_chatroom/kiv_chatroom_service/misc/misc_service.h"

namespace kiv_chatroom {

// Answers the server's requests for the library's log. Any thread.
class MiscManager : public kbase::Singleton<MiscManager> {
 public:
  // The callback of every entered room's misc service.
  static void OnUploadSDKLogPush(const service::UploaerSDKLogParam& push);

  // `callback`, which may be empty, gets the code with which the server takes the log's address.
  void Feedback(int64_t room_id, const std::string& text, const std::function<void(int)>& callback);
};

}  // namespace kiv_chatroom
