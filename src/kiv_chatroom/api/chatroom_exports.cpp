// The exports that start and stop the library, enter and leave rooms, and send messages.
#include <atomic>
#include <cstring>

#include "core/runtime/kiv_task.h"
#include "extension/thread/thread_manager.h"
#include "kiv/chatroom.h"
#include "kiv_chatroom/api/export_guard.h"
#include "kiv_chatroom/kiv_chatroom_lib/chatroom/chatroom_manager.h"
#include "kiv_chatroom/kiv_chatroom_lib/chatroom/login_manager.h"
#include "kiv_chatroom/kiv_chatroom_lib/chatroom_lib.h"

using namespace kiv_chatroom;

namespace {

// While one thread is initialising or cleaning up, both calls do nothing on any other.
enum class LibraryState { kCleanedUp, kChanging, kInitialised };
std::atomic<LibraryState> g_state = LibraryState::kCleanedUp;

template <typename Change>
void ChangeState(LibraryState from, LibraryState to, Change change) {
  if (!g_state.compare_exchange_strong(from, LibraryState::kChanging)) return;
  RunExport(change);
  g_state = to;
}

ChatRoomManager& Manager() { return ChatRoomManager::GetInstance(); }

bool StartLogin(int64_t room_id, const char* how) {
  KLOG_APP("[api]chatroom start login{0}, room:{1}", how, room_id);
  Manager().StartLogin(room_id, /*relogin=*/false);
  return true;
}

}  // namespace

void kiv_chatroom_init(const char* /*reserved*/) {
  ChangeState(LibraryState::kCleanedUp, LibraryState::kInitialised, InitChatroomLib);
}

void kiv_chatroom_cleanup(const char* /*reserved*/) {
  // One of our own threads would wait for itself.
  if (kbase::FrameworkThread::GetTlsData()) return;
  ChangeState(LibraryState::kInitialised, LibraryState::kCleanedUp, [] {
    KLOG_APP("[api]chatroom.call cleanup");
    Manager().Cleanup(CleanupChatroomLib);
  });
}

bool kiv_chatroom_enter(int64_t room_id, const char* enter_data, const char* enter_info) {
  return RunExport(false, [&] {
    KLOG_APP("[api]chatroom.call enter, room:{0}", room_id);
    return Manager().Enter(room_id, Text(enter_data), Text(enter_info)) && StartLogin(room_id, "");
  });
}

bool kiv_chatroom_enter_with_anoymity(int64_t room_id, const char* login, const char* enter_info) {
  return RunExport(false, [&] {
    KLOG_APP("[api]chatroom.call enter with anoymity, room:{0}", room_id);
    return Manager().EnterWithAnoymity(room_id, Text(login), Text(enter_info), "") &&
           StartLogin(room_id, " with anoymity");
  });
}

bool kiv_chatroom_enter_with_anoymity2(int64_t room_id, const char* login, const char* enter_info,
                                       const char* config) {
  return RunExport(false, [&] {
    KLOG_APP("[api]chatroom.call enter with anoymity2, room:{0}", room_id);
    return Manager().EnterWithAnoymity(room_id, Text(login), Text(enter_info), Text(config)) &&
           StartLogin(room_id, " with anoymity2");
  });
}

bool kiv_chatroom_independent_enter(int64_t room_id, const char* login) {
  return RunExport(false, [&] {
    KLOG_APP("[api]chatroom.call enter with independent, room:{0}", room_id);
    return Manager().IndependentEnter(room_id, Text(login), "") &&
           StartLogin(room_id, " with independent");
  });
}

bool kiv_chatroom_independent_enter2(int64_t room_id, const char* login, const char* config) {
  return RunExport(false, [&] {
    KLOG_APP("[api]chatroom.call enter with independent2, room:{0}", room_id);
    return Manager().IndependentEnter(room_id, Text(login), Text(config)) &&
           StartLogin(room_id, " with independent");
  });
}

void kiv_chatroom_exit(int64_t room_id) {
  RunExport([&] {
    KLOG_APP("[api]chatroom.call exit, room:{0}", room_id);
    Manager().Exit(room_id);
  });
}

int kiv_chatroom_get_login_state(int64_t room_id) {
  return RunExport(int{KIV_CHATROOM_STATE_LOGGED_OUT}, [&] {
    KLOG_APP("[api]chatroom.get login status, room:{0}", room_id);
    return LoginManager::GetLoginState(room_id);
  });
}

void kiv_chatroom_set_proxy(int type, const char* host, int port, const char* user,
                            const char* password) {
  RunExport([&] {
    KLOG_APP("[api]chatroom.call set proxy, type:{0}", type);
    LoginManager::SetProxy(type, Text(host), static_cast<uint16_t>(port), Text(user),
                           Text(password));
  });
}

void kiv_chatroom_set_msgs_batch_report(bool enabled) {
  RunExport([&] {
    KLOG_APP("[api]chatroom.set msgs batch report flag, {0}", enabled);
    ChatRoomManager::SetMsgsBatchReport(enabled);
  });
}

void kiv_chatroom_send_msg(int64_t room_id, const char* message) {
  RunExport([&] { ChatRoomManager::SendMsg(room_id, Text(message)); });
}

void kiv_chatroom_get_robots_async(int64_t /*room_id*/, int64_t timetag, const char* /*reserved*/,
                                   kiv_chatroom_result_cb /*cb*/, const void* /*user_data*/) {
  RunExport([&] { KLOG_APP("[api]chatroom.call get robot, {0}", timetag); });
}

const char* kiv_chatroom_query_all_robots_block(int64_t /*room_id*/, const char* /*reserved*/) {
  RunExport([] { KLOG_APP("[api]chatroom.call query all robots block"); });
  return "{}";
}

char* kiv_chatroom_query_robot_by_accid_block(int64_t room_id, const char* accid) {
  return RunExport(static_cast<char*>(nullptr), [&] {
    KLOG_APP("[api]chatroom.call query robot by id block, {0}", Text(accid));
    return strdup(ChatRoomManager::QueryRobotByAccid(room_id, Text(accid)).c_str());
  });
}

void kiv_sdk_docallback_async(const std::function<void()>& task) {
  RunExport([&] {
    // Whatever the application's task throws ends with it, as in a room's callbacks.
    if (task) {
      kbase::ThreadManager::PostTask(service::kCallbackThread,
                                     [task] { base::core::RunGuarded(task); });
    }
  });
}
