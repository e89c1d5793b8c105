#include "extension/timer/timer.h"

#include "extension/thread/thread_manager.h"

namespace kbase {

std::shared_ptr<base::SingleThreadTaskRunner> RepeatingTimer::DefaultTaskRunner() const {
  auto runner = ThreadManager::GetGlobalTimerTaskRunner();
  return runner ? runner : base::RepeatingTimer::DefaultTaskRunner();
}

}  // namespace kbase
