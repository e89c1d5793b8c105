#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

#include "core/runtime/kiv_core.h"

namespace kiv_chatroom {

// Brings lost logins back. For each room that waits, it looks every 15 seconds whether the machine
// is online, and once it is, logs the room in again. The checks run on the room's core thread; the
// operations may be called on any. Never destroyed.
class TriggerForCheckNetwork {
 public:
  struct Delays {
    int64_t check_ms = 15'000;
    int64_t relogin_ms = 2'000;  // From finding the machine online.
  };

  static TriggerForCheckNetwork& GetInstance();

  // The disconnect callback of every room's core.
  void OnCoreEvent(base::core::IAsynCallbackParam* record);

  // Does nothing while the room is being checked.
  void StartCheck(int64_t room_id);
  void StopCheck(int64_t room_id);
  bool IsChecking(int64_t room_id) const;

  // For checks started afterwards.
  void SetDelaysForTesting(Delays delays);

 private:
  // One chain of timers. They hold it weakly, so taking it out of `checks_` cancels them.
  struct Check {
    int64_t room_id = 0;
    std::weak_ptr<base::core::IKivCore> core;
    Delays delays;
  };
  using CheckPtr = std::shared_ptr<const Check>;
  using Step = void (TriggerForCheckNetwork::*)(const CheckPtr&, base::core::IKivCore&);

  void OnLinkLost(int64_t room_id);
  void Schedule(const CheckPtr& check, Step step, int64_t delay_ms);
  void StartCheckTimer(const CheckPtr& check);
  void OnCheckNetworkTimeout(const CheckPtr& check, base::core::IKivCore& core);
  void ReloginNow(const CheckPtr& check, base::core::IKivCore& core);
  static void DoReloginAfterLogout(int64_t room_id, const base::core::IKivCore& core);

  mutable std::recursive_mutex mutex_;
  std::map<int64_t, CheckPtr> checks_;
  Delays delays_;
};

}  // namespace kiv_chatroom
