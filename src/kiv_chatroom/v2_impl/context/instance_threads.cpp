#include "kiv_chatroom/v2_impl/context/instance_threads.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "extension/thread/thread_manager.h"

namespace v2 {
namespace {

using base::core::CoreThread;

int64_t threadNumber(uint32_t instanceId, CoreThread thread) {
  return base::core::CoreThreadNumber(base::core::CoreLine::kInstance, instanceId, thread);
}

}  // namespace

void addInstanceThreads(uint32_t instanceId, base::core::CoreThreadList& threads) {
  const auto add = [&](CoreThread thread, const std::string& name) {
    threads.push_back(kbase::CreateFrameworkThread(threadNumber(instanceId, thread),
                                                   name + std::to_string(instanceId)));
  };
  // They stop in this order, so the misc thread's last results are still delivered.
  add(CoreThread::kMisc, "chatroom misc thread");
  add(CoreThread::kCallback, "chatroom callback thread");
}

std::shared_ptr<base::TaskRunner> findInstanceThread(uint32_t instanceId, CoreThread thread) {
  auto runner = kbase::ThreadManager::GetTaskRunner(threadNumber(instanceId, thread));
  if (!runner) throw std::runtime_error("a thread of the instance is not running");
  return runner;
}

bool isOnInstanceThread(uint32_t instanceId) {
  constexpr CoreThread kThreads[] = {CoreThread::kCore, CoreThread::kMisc, CoreThread::kCallback};
  const auto* current = kbase::FrameworkThread::GetTlsData();
  return current && std::ranges::any_of(kThreads, [&](CoreThread thread) {
           return current->number == threadNumber(instanceId, thread);
         });
}

}  // namespace v2
