#include "kiv_chatroom/kiv_chatroom_lib/chatroom/trigger_for_check_network.h"

#include "base/no_destructor.h"
#include "extension/log/log.h"
#include "kiv_chatroom/kiv_chatroom_lib/chatroom/chatroom_manager.h"
#include "kiv_chatroom/kiv_chatroom_lib/chatroom/login_manager.h"
#include "kiv_chatroom/kiv_chatroom_service/room_cores.h"
#include "net/base/net_util.h"

namespace kiv_chatroom {

using base::core::IKivCore;

TriggerForCheckNetwork& TriggerForCheckNetwork::GetInstance() {
  static base::NoDestructor<TriggerForCheckNetwork> trigger;
  return *trigger;
}

void TriggerForCheckNetwork::OnCoreEvent(base::core::IAsynCallbackParam* record) {
  const auto* event = dynamic_cast<base::core::IAsyncCoreCallbackParam*>(record);
  const auto core = event ? event->core.lock() : nullptr;
  if (!core) return;
  const int64_t room_id = service::GetRoomIDByCoreID(core->GetCoreId());
  if (service::IsRoomCore(room_id, *core) && LoginManager::ShouldRaiseRelogin(room_id)) {
    OnLinkLost(room_id);
  }
}

void TriggerForCheckNetwork::OnLinkLost(int64_t room_id) {
  ChatRoomManager::OnLinkCondition(room_id, KIV_CHATROOM_LINK_RETRYING);
  KLOG_APP("network disconnected, waiting for connection, room id : {0}", room_id);
  StartCheck(room_id);
}

void TriggerForCheckNetwork::StartCheck(int64_t room_id) {
  std::lock_guard lock(mutex_);
  if (IsChecking(room_id)) return;
  const auto core = service::GetCore(room_id);
  if (!core) {
    checks_.erase(room_id);
    KLOG_ERR("check network start timer core null ({0})", room_id);
    return;
  }
  const CheckPtr& check = checks_[room_id] = std::make_shared<Check>(Check{room_id, core, delays_});
  StartCheckTimer(check);
}

void TriggerForCheckNetwork::StopCheck(int64_t room_id) {
  std::lock_guard lock(mutex_);
  checks_.erase(room_id);
}

// A check whose core is no longer the room's has lost its timer, and does not count.
bool TriggerForCheckNetwork::IsChecking(int64_t room_id) const {
  std::lock_guard lock(mutex_);
  const auto check = checks_.find(room_id);
  const auto core = check == checks_.end() ? nullptr : check->second->core.lock();
  return core && service::IsRoomCore(room_id, *core);
}

void TriggerForCheckNetwork::SetDelaysForTesting(Delays delays) {
  std::lock_guard lock(mutex_);
  delays_ = delays;
}

void TriggerForCheckNetwork::Schedule(const CheckPtr& check, Step step, int64_t delay_ms) {
  const auto core = check->core.lock();
  if (!core) return;
  core->PostDelayedTask(
      [this, step, weak = std::weak_ptr(check)] {
        const CheckPtr check = weak.lock();
        if (!check) return;
        const auto core = check->core.lock();
        if (core && service::IsRoomCore(check->room_id, *core)) return (this->*step)(check, *core);
        KLOG_ERR("OnCheckNetworkTimeout core null ({0})", check->room_id);
      },
      delay_ms);
}

void TriggerForCheckNetwork::StartCheckTimer(const CheckPtr& check) {
  Schedule(check, &TriggerForCheckNetwork::OnCheckNetworkTimeout, check->delays.check_ms);
}

void TriggerForCheckNetwork::OnCheckNetworkTimeout(const CheckPtr& check, IKivCore& core) {
  if (const int32_t status = core.GetLoginStatus();
      status != base::core::login_status::kLoggedOut) {
    KLOG_WAR("Chatroom status:{0}, id:{1}", status, check->room_id);
    return StopCheck(check->room_id);
  }
  if (net::IsOnline()) {
    KLOG_APP("Check network result: alive (room {0})", check->room_id);
    Schedule(check, &TriggerForCheckNetwork::ReloginNow, check->delays.relogin_ms);
  } else {
    KLOG_APP("Check network result: dead, waiting for next check (room {0})", check->room_id);
  }
  StartCheckTimer(check);
}

void TriggerForCheckNetwork::ReloginNow(const CheckPtr& check, IKivCore& core) {
  if (!LoginManager::ShouldRaiseRelogin(check->room_id)) return;
  LoginManager::PreReloginOrExit(check->room_id, service::ChatRoomExitReason::kRetry);
  DoReloginAfterLogout(check->room_id, core);
}

void TriggerForCheckNetwork::DoReloginAfterLogout(int64_t room_id, const IKivCore& core) {
  KLOG_APP(
      "------------------------------------------kiv ChatRoom({0} core id {1}): "
      "relogin------------------------------------------",
      room_id, core.GetCoreId());
  ChatRoomManager::GetInstance().StartLogin(room_id, /*relogin=*/true);
}

}  // namespace kiv_chatroom
