#pragma once

#include <vector>

#include "base/callback.h"

namespace base {

// A stack of clean-up steps that run, last registered first, when the manager is destroyed or on
// request. Steps go to the newest manager. Any thread; no lock that registration needs is held
// while a step runs, so a step may stop a thread that is itself registering one.
//
// The library's initialisations share one manager: see kbase::GetSharedAtExitManager.
class AtExitManager {
 public:
  using AtExitCallbackType = void (*)(void*);

  AtExitManager();
  ~AtExitManager();
  AtExitManager(const AtExitManager&) = delete;
  AtExitManager& operator=(const AtExitManager&) = delete;

  // Without a manager the step is dropped.
  static void RegisterCallback(AtExitCallbackType function, void* argument);
  static void RegisterTask(Closure task);

  // Without a manager the step waits for the next one.
  static void RegisterTaskOrDefer(Closure task);

  // Runs the newest manager's steps, those registered meanwhile included.
  static void ProcessCallbacksNow();

 private:
  std::vector<Closure> stack_;
  AtExitManager* next_manager_ = nullptr;
};

}  // namespace base
