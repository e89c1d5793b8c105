// The exports that register the callbacks of all rooms.
#include "kiv/chatroom.h"
#include "kiv_chatroom/api/export_guard.h"
#include "kiv_chatroom/kiv_chatroom_lib/chatroom/app_callbacks.h"
#include "kiv_chatroom/kiv_chatroom_lib/chatroom/app_folders.h"

using kiv_chatroom::App;

void kiv_chatroom_reg_enter_cb(const char* /*reserved*/, kiv_chatroom_enter_cb cb,
                               const void* user_data) {
  App().enter.Set(cb, user_data);
}

void kiv_chatroom_reg_exit_cb(const char* /*reserved*/, kiv_chatroom_exit_cb cb,
                              const void* user_data) {
  App().exit.Set(cb, user_data);
}

void kiv_chatroom_reg_link_condition_cb(const char* /*reserved*/, kiv_chatroom_link_condition_cb cb,
                                        const void* user_data) {
  App().link_condition.Set(cb, user_data);
}

void kiv_chatroom_reg_send_msg_ack_cb(const char* /*reserved*/, kiv_chatroom_send_msg_ack_cb cb,
                                      const void* user_data) {
  App().send_msg_ack.Set(cb, user_data);
}

void kiv_chatroom_reg_receive_msg_cb(const char* /*reserved*/, kiv_chatroom_receive_cb cb,
                                     const void* user_data) {
  App().receive_msg.Set(cb, user_data);
}

void kiv_chatroom_reg_receive_msgs_cb(const char* /*reserved*/, kiv_chatroom_receive_cb cb,
                                      const void* user_data) {
  App().receive_msgs.Set(cb, user_data);
}

void kiv_chatroom_reg_receive_notification_cb(const char* /*reserved*/, kiv_chatroom_receive_cb cb,
                                              const void* user_data) {
  App().receive_notification.Set(cb, user_data);
}

void kiv_chatroom_reg_tags_changed_cb(const char* /*reserved*/, kiv_chatroom_receive_cb cb,
                                      const void* user_data) {
  App().tags_changed.Set(cb, user_data);
}

void kiv_chatroom_reg_custom_token_cb(const char* /*reserved*/, kiv_chatroom_custom_token_cb cb,
                                      const void* user_data) {
  App().custom_token.Set(cb, user_data);
}

void kiv_chatroom_reg_request_login_token_cb(const char* /*reserved*/,
                                             kiv_chatroom_login_provider_cb cb,
                                             const void* user_data) {
  App().login_token.Set(cb, user_data);
}

void kiv_chatroom_reg_request_login_extension_cb(const char* /*reserved*/,
                                                 kiv_chatroom_login_provider_cb cb,
                                                 const void* user_data) {
  App().login_extension.Set(cb, user_data);
}

void kiv_chatroom_reg_sdk_log_cb(kiv_chatroom_sdk_log_cb cb, const void* user_data) {
  App().log.Set(cb, user_data);
  kiv_chatroom::RunExport(kiv_chatroom::ForwardLogToApp);
}
