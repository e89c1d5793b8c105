#pragma once

#include "base/no_destructor.h"
#include "core_basics/guarded.h"
#include "kiv/chatroom.h"

namespace kiv_chatroom {

// A C function of the application and its user data, which are replaced and read as one. Any
// thread.
template <typename Function>
class RegisteredCallback {
 public:
  struct Target {
    explicit operator bool() const { return function != nullptr; }

    // Does nothing when no function is registered.
    template <typename... Arguments>
    void operator()(Arguments... arguments) const {
      if (function) function(arguments..., user_data);
    }

    Function function = nullptr;
    const void* user_data = nullptr;
  };

  void Set(Function function, const void* user_data) { target_ = Target{function, user_data}; }

  // For callers that build their arguments only when somebody listens.
  Target Get() const { return target_.load(); }

  template <typename... Arguments>
  void operator()(Arguments... arguments) const {
    Get()(arguments...);
  }

 private:
  base::core::Guarded<Target> target_;
};

// What the application has registered. It may do so before init, and it stays after clean-up.
struct AppCallbacks {
  RegisteredCallback<kiv_chatroom_enter_cb> enter;
  RegisteredCallback<kiv_chatroom_exit_cb> exit;
  RegisteredCallback<kiv_chatroom_link_condition_cb> link_condition;
  RegisteredCallback<kiv_chatroom_send_msg_ack_cb> send_msg_ack;
  RegisteredCallback<kiv_chatroom_receive_cb> receive_msg;
  RegisteredCallback<kiv_chatroom_receive_cb> receive_msgs;
  RegisteredCallback<kiv_chatroom_receive_cb> receive_notification;
  RegisteredCallback<kiv_chatroom_receive_cb> tags_changed;
  RegisteredCallback<kiv_chatroom_custom_token_cb> custom_token;
  RegisteredCallback<kiv_chatroom_login_provider_cb> login_token;
  RegisteredCallback<kiv_chatroom_login_provider_cb> login_extension;
  RegisteredCallback<kiv_chatroom_sdk_log_cb> log;
};

inline AppCallbacks& App() {
  static base::NoDestructor<AppCallbacks> callbacks;
  return *callbacks;
}

}  // namespace kiv_chatroom
