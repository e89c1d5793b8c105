// One entered C-line room for the fuzz targets: its core and services, wired to the room manager
// and to C callbacks that read what they are given, and marked as logged in. No login is sent and
// no link is made, so what reaches the room is only what the target hands its core.
#pragma once

#include <cstdint>
#include <cstring>
#include <future>
#include <memory>

#include "core/link/link_socket_interface.h"
#include "core/runtime/kiv_core.h"
#include "kiv/chatroom.h"
#include "kiv_chatroom/kiv_chatroom_lib/chatroom/chatroom_manager.h"
#include "kiv_chatroom/kiv_chatroom_service/room_cores.h"

namespace kiv_fuzz {

inline constexpr int64_t kRoomId = 42;

namespace c_callbacks {
inline void Text(const char* text) {
  if (text != nullptr) (void)strlen(text);
}
inline void OnEnter(int64_t, int, int, const char* result, const char* reserved, const void*) {
  Text(result);
  Text(reserved);
}
inline void OnExit(int64_t, int, int, const char* text, const void*) { Text(text); }
inline void OnAck(int64_t, int, const char* message, const char* reserved, const void*) {
  Text(message);
  Text(reserved);
}
inline void OnReceive(int64_t, const char* content, const char* reserved, const void*) {
  Text(content);
  Text(reserved);
}
inline void OnResult(int64_t, int, const char* result, const char* text, const void*) {
  Text(result);
  Text(text);
}
inline void OnDone(int64_t, int, const char* text, const void*) { Text(text); }
inline void OnCount(int64_t, int, uint64_t, const char* text, const void*) { Text(text); }
}  // namespace c_callbacks

// Enters the room once per process and answers its core.
inline std::shared_ptr<base::core::IKivCore> EnterRoom() {
  namespace cb = c_callbacks;
  kiv_chatroom_init(nullptr);
  kiv_chatroom_reg_enter_cb(nullptr, cb::OnEnter, nullptr);
  kiv_chatroom_reg_exit_cb(nullptr, cb::OnExit, nullptr);
  kiv_chatroom_reg_send_msg_ack_cb(nullptr, cb::OnAck, nullptr);
  kiv_chatroom_reg_receive_msg_cb(nullptr, cb::OnReceive, nullptr);
  kiv_chatroom_reg_receive_msgs_cb(nullptr, cb::OnReceive, nullptr);
  kiv_chatroom_reg_receive_notification_cb(nullptr, cb::OnReceive, nullptr);
  kiv_chatroom_reg_tags_changed_cb(nullptr, cb::OnReceive, nullptr);

  // The manager's own enter, without the login that the export would start next.
  const bool entered = kiv_chatroom::ChatRoomManager::GetInstance().EnterWithAnoymity(
      kRoomId, R"({"app_key": "fuzz", "accid": "alice", "log_level": 6})",
      R"({"nick": "Alice", "enable_location": true})", "");
  const auto core = kiv_chatroom::service::GetCore(kRoomId);
  if (!entered || !core) abort();
  core->SetLoginStatus(base::core::login_status::kLoggedIn);
  return core;
}

// Returns when the core thread has done what was posted before, or at once when it has stopped.
inline void Settle(base::core::IKivCore& core) {
  // The task owns the promise, so a task that a stopping thread drops breaks it and ends the wait.
  auto done = std::make_shared<std::promise<void>>();
  std::future<void> finished = done->get_future();
  if (core.PostTask([done = std::move(done)] { done->set_value(); })) finished.wait();
}

// Hands the core one packet as its link would: a packet that the core cannot read is lost, and the
// core hears of it.
inline void Receive(const std::shared_ptr<base::core::IKivCore>& core, const std::string& packet) {
  const auto link = std::dynamic_pointer_cast<base::core::ILinkSocketCallback>(core);
  try {
    link->OnReceivePacket(kbase::Unpack(packet));
  } catch (const std::exception&) {
    link->OnParseError();
  }
}

}  // namespace kiv_fuzz
