#pragma once

#include <cstdint>
#include <string>

#include "kiv_chatroom/kiv_chatroom_service/chatroom/chatroom_results.h"

namespace kiv_chatroom {

// Questions about a room's login. It keeps nothing: the answers lie in the room's core.
class LoginManager {
 public:
  LoginManager() = delete;

  // A kiv_chatroom_login_state. Any thread.
  static int GetLoginState(int64_t room_id);

  // Whether the room has lost its login and may get it back by itself. Logs why not. Any thread.
  static bool ShouldRaiseRelogin(int64_t room_id);

  // Closes the room's link. Unless the reason is kRetry it also unloads the services. Core thread.
  static void PreReloginOrExit(int64_t room_id, service::ChatRoomExitReason reason);

  // `type` is a kiv_chatroom_proxy_type; any other is logged and ignored. Any thread.
  static void SetProxy(int type, const std::string& host, uint16_t port, const std::string& user,
                       const std::string& password);
};

}  // namespace kiv_chatroom
