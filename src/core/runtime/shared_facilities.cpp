#include "core/runtime/shared_facilities.h"

#include <memory>
#include <mutex>

#include "base/no_destructor.h"
#include "core/abtest/abtest.h"
#include "core_basics/url_session_holder.h"
#include "extension/memory/singleton.h"
#include "extension/thread/thread_manager.h"
#include "net/base/net_util.h"

namespace base::core {
namespace {

struct Facilities {
  void Start() {
    at_exit_manager = kbase::GetSharedAtExitManager();
    timer_thread = kbase::ThreadManager::GetGlobalTimerThread();
    net::KivNetUtil::GetInstance()->StartNetworkChangeObserver();
    InitURLSessionManager();
  }

  // Each of these may still use those that stop after it.
  void Stop() {
    net::KivNetUtil::GetInstance()->StopNetworkChangeObserver();
    if (transport_started) net::CleanupSocketLibrary();
    transport_started = false;
    UninitURLSessionManager();
    GetABTest().CloseDB();
    timer_thread.reset();
    AtExitManager::ProcessCallbacksNow();
    at_exit_manager.reset();
  }

  // Held while they start and stop, so that a new user never gets half of them.
  std::mutex mutex;
  int users = 0;
  bool transport_started = false;
  std::shared_ptr<AtExitManager> at_exit_manager;
  std::shared_ptr<kbase::FrameworkThread> timer_thread;
};

Facilities& GetFacilities() {
  static NoDestructor<Facilities> facilities;
  return *facilities;
}

}  // namespace

SharedFacilities::SharedFacilities() {
  Facilities& facilities = GetFacilities();
  std::lock_guard lock(facilities.mutex);
  if (facilities.users == 0) facilities.Start();
  if (!facilities.transport_started) {
    transport_start_result_ = net::StartupSocketLibrary();
    facilities.transport_started = transport_start_result_ == 0;
  }
  ++facilities.users;
}

SharedFacilities::~SharedFacilities() {
  Facilities& facilities = GetFacilities();
  std::lock_guard lock(facilities.mutex);
  if (--facilities.users == 0) facilities.Stop();
}

}  // namespace base::core
