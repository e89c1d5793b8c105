#include <algorithm>

#include "extension/json/json_util.h"
#include "extension/log/log.h"
#include "extension/thread/thread_manager.h"
#include "kiv_chatroom/kiv_chatroom_lib/chatroom/app_callbacks.h"
#include "kiv_chatroom/kiv_chatroom_lib/chatroom/chatroom_helper.h"
#include "kiv_chatroom/kiv_chatroom_lib/chatroom/chatroom_manager.h"
#include "kiv_chatroom/kiv_chatroom_lib/chatroom/login_manager.h"
#include "kiv_chatroom/kiv_chatroom_lib/chatroom/trigger_for_check_network.h"
#include "kiv_chatroom/kiv_chatroom_lib/misc/misc_manager.h"
#include "kiv_chatroom/kiv_chatroom_service/misc/misc_service.h"
#include "kiv_chatroom/kiv_chatroom_service/room_cores.h"

namespace kiv_chatroom {
namespace {

namespace code = service::code;
namespace login_status = base::core::login_status;
using base::core::IKivCore;
using service::EnterStep;
using service::IChatRoomService;
using CorePtr = std::shared_ptr<IKivCore>;

constexpr int kLoginTimeoutsPerServer = 3;

// Refusals that are one server's own, so that the next may do better.
constexpr int kCodesForNextServer[] = {code::kTemporarilyForbidden, code::kNotExist,
                                       code::kServerError, code::kRoomUnavailable};

TriggerForCheckNetwork& NetworkCheck() { return TriggerForCheckNetwork::GetInstance(); }

// The task gets its own core, not the room's: the room may have been left, and even entered again,
// by the time it runs. False when the core has stopped.
bool PostToCore(const CorePtr& core, std::function<void(const CorePtr&)> task) {
  return core->PostTask([weak = std::weak_ptr(core), task = std::move(task)] {
    if (const CorePtr core = weak.lock()) task(core);
  });
}

// Null when the core is no longer the room's.
std::shared_ptr<IChatRoomService> CurrentService(int64_t room_id, const CorePtr& core) {
  return service::IsRoomCore(room_id, *core) ? service::GetService<IChatRoomService>(core)
                                             : nullptr;
}

void LoginTask(int64_t room_id, bool relogin, const CorePtr& core) {
  const auto room = CurrentService(room_id, core);
  if (!room) return App().enter(room_id, KIV_CHATROOM_STEP_INIT, code::kNoRoom, nullptr, nullptr);
  switch (core->GetLoginStatus()) {
    case login_status::kLoggingIn:
      KLOG_APP("Chatroom invoke login the last login undone ({0})", room_id);
      return App().enter(room_id, KIV_CHATROOM_STEP_CONNECTING, code::kNotLoggedIn, nullptr,
                         nullptr);
    case login_status::kLoggedIn:
      KLOG_APP("Chatroom invoke login but already login ({0})", room_id);
      return App().enter(room_id, KIV_CHATROOM_STEP_LOGIN, code::kAlreadyLoggedIn, nullptr,
                         nullptr);
    default:
      core->SetRelogin(relogin);
      room->ConnectLinkServer();
  }
}

void LogEnterFailure(int64_t room_id, int failure, EnterStep step) {
  KLOG_APP("Room({0}) enter failed, error code:{1}, step:{2}", room_id, failure, step);
}

void StopRetrying(int64_t room_id, IKivCore& core) {
  NetworkCheck().StopCheck(room_id);
  core.SetAutoRelogin(false);
}

// Comes before the exit callback, so that the application may enter the room again from there.
void EndRoom(int64_t room_id, IKivCore& core) {
  StopRetrying(room_id, core);
  core.SetLoginStatus(login_status::kExited);
  service::RetireCore(room_id, core);
}

void ReleaseRoom(int64_t room_id) {
  service::ReleaseCore(room_id);
  KLOG_APP(
      "------------------------------------------kiv ChatRoom({0}): "
      "exit------------------------------------------",
      room_id);
}

void PostReleaseRoom(int64_t room_id) {
  kbase::ThreadManager::PostTask(service::kMiscThread, [room_id] { ReleaseRoom(room_id); });
}

void ExitTask(int64_t room_id, const CorePtr& core) {
  const auto room = CurrentService(room_id, core);
  if (!room) return App().exit(room_id, code::kNoRoom, KIV_CHATROOM_EXIT_NORMAL, nullptr);
  if (core->IsLoggedIn()) {
    StopRetrying(room_id, *core);
    return room->Exit();
  }
  EndRoom(room_id, *core);
  PostReleaseRoom(room_id);
  App().exit(room_id, code::kNotLoggedIn, KIV_CHATROOM_EXIT_NORMAL, nullptr);
}

void OnExitResult(const service::ExitChatRoomParam& exit, const CorePtr& core) {
  // A kick that crosses the exit's reply must not end the room, or its successor, a second time.
  if (!service::IsRoomCore(exit.room_id, *core)) return;
  LoginManager::PreReloginOrExit(exit.room_id, exit.reason);
  EndRoom(exit.room_id, *core);
  App().exit(exit.room_id, exit.code, static_cast<int>(exit.reason), exit.ext.c_str());
  KLOG_APP("chatroom({0}) exit, error : {1}, reason : {2}", exit.room_id, exit.code,
           service::ExitReasonToString(exit.reason));
  PostReleaseRoom(exit.room_id);
}

}  // namespace

void ChatRoomManager::StartLogin(int64_t room_id, bool relogin) {
  if (const CorePtr core = GetEnteredCore(room_id)) {
    PostToCore(core, std::bind_front(LoginTask, room_id, relogin));
  }
}

void ChatRoomManager::OnEnterCallback(Room& room, const service::EnterChatRoomParam& progress) {
  const CorePtr core = room.GetRoomCore();
  if (!core) return;
  const int64_t room_id = progress.room_id;
  int reported_code = progress.code;
  Json::Value result;

  const bool succeeded = progress.code == code::kSuccess;
  if (progress.step == EnterStep::kConnected) {
    if (succeeded) {
      OnLinkCondition(room_id, KIV_CHATROOM_LINK_CONNECTED);
    } else {
      reported_code = code::kConnectFailed;
      OnLinkFailed(room_id, *core);
    }
  } else if (progress.step == EnterStep::kLogin) {
    if (succeeded) {
      result = OnLoggedIn(core, progress);
    } else {
      OnLoginFailed(room, *core, progress.code);
    }
  }
  App().enter(room_id, static_cast<int>(progress.step), reported_code,
              kbase::ToStyledJson(result).c_str(), nullptr);
}

Json::Value ChatRoomManager::OnLoggedIn(const CorePtr& core,
                                        const service::EnterChatRoomParam& login) {
  core->SetLoginStatus(login_status::kLoggedIn);
  KLOG_APP(
      "------------------------------------------kiv chatroom({0}): "
      "entered------------------------------------------",
      login.room_id);
  NetworkCheck().StopCheck(login.room_id);
  core->SetAutoRelogin(true);
  login_timeouts_.Update([&](auto& counts) { counts.erase(login.room_id); });

  if (const auto misc = service::GetService<service::IMiscService>(core)) {
    misc->FetchServerTimeIfWanted();
    misc->InitCache({}, nullptr);
    misc->SetUploadSDKLogCallback(MiscManager::OnUploadSDKLogPush);
  }

  Json::Value result;
  result["room_info"] = room_info_property_to_json(login.room_info);
  result["my_info"] = member_property_to_json(login.my_info);
  return result;
}

void ChatRoomManager::OnLinkFailed(int64_t room_id, IKivCore& core) {
  StopRetrying(room_id, core);
  core.SetLoginStatus(login_status::kLoggedOut);
  OnLinkCondition(room_id, KIV_CHATROOM_LINK_FAILED);
  LogEnterFailure(room_id, code::kConnectFailed, EnterStep::kConnected);
}

void ChatRoomManager::OnLoginFailed(Room& room, IKivCore& core, int failure) {
  const int64_t room_id = room.room_id();
  core.SetLoginStatus(login_status::kLoggedOut);
  LogEnterFailure(room_id, failure, EnterStep::kLogin);
  if (failure == code::kTimeout) {
    if (CountLoginTimeout(room_id)) {
      StopRetrying(room_id, core);
      room.NextLinkServer();
    }
  } else if (std::ranges::count(kCodesForNextServer, failure) > 0) {
    room.NextLinkServer();
  } else {
    StopRetrying(room_id, core);
    return OnLinkCondition(room_id, KIV_CHATROOM_LINK_FAILED);
  }
  core.SetAutoRelogin(true);
  NetworkCheck().StartCheck(room_id);
  OnLinkCondition(room_id, KIV_CHATROOM_LINK_RETRYING);
}

// True when the server has had its share. This time-out then counts as the next server's first.
bool ChatRoomManager::CountLoginTimeout(int64_t room_id) {
  bool exhausted = false;
  login_timeouts_.Update([&](auto& counts) {
    int& count = counts[room_id];
    exhausted = count >= kLoginTimeoutsPerServer;
    count = exhausted ? 1 : count + 1;
  });
  return exhausted;
}

void ChatRoomManager::OnLinkCondition(int64_t room_id, kiv_chatroom_link_condition condition) {
  KLOG_APP("[ChatRoomManager]chatroom:{0} link condition: {1}", room_id, condition);
  App().link_condition(room_id, static_cast<int>(condition), nullptr);
}

void ChatRoomManager::Exit(int64_t room_id) {
  const CorePtr core = GetEnteredCore(room_id);
  if (core && PostToCore(core, std::bind_front(ExitTask, room_id))) return;
  KLOG_APP("Chatroom invoke exit but core is nullptr ({0})", room_id);
  App().exit(room_id, code::kSuccess, KIV_CHATROOM_EXIT_NORMAL, nullptr);
}

// Posted, because the services are unloaded there and this is called from within one of them.
void ChatRoomManager::OnExitCallback(Room& room, const service::ExitChatRoomParam& exit) {
  if (const CorePtr core = room.GetRoomCore()) {
    PostToCore(core, std::bind_front(OnExitResult, exit));
  }
}

}  // namespace kiv_chatroom
