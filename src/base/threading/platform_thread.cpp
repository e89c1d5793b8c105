#include "base/threading/platform_thread.h"

#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <utility>

#include "base/logging.h"
#include "base/profiler/tracked_objects.h"
#include "base/threading/thread_id_name_manager.h"
#include "platform/signal_mask.h"

namespace base {
namespace {

constexpr size_t kKernelNameLength = 15;
constexpr char kUntrackedThreadName[] = "UntrackedThread";

// Steps of niceness from that of the creating thread.
constexpr std::pair<ThreadPriority, int> kNicenessSteps[] = {
    {ThreadPriority::LOWEST, 10},
    {ThreadPriority::ABOVE_NORMAL, -2},
    {ThreadPriority::TIME_CRITICAL, -10},
};

struct StartRecord {
  PlatformThread::Delegate* delegate;
  ThreadPriority priority;
};

void SetPriority(PlatformThreadId id, ThreadPriority wanted) {
  for (const auto& [priority, step] : kNicenessSteps) {
    if (priority == wanted) setpriority(PRIO_PROCESS, id, getpriority(PRIO_PROCESS, id) + step);
  }
}

void* ThreadFunction(void* argument) {
  const StartRecord start = *std::unique_ptr<StartRecord>(static_cast<StartRecord*>(argument));
  const PlatformThreadId id = PlatformThread::CurrentId();
  SetPriority(id, start.priority);
  ThreadIdNameManager::GetInstance()->RegisterThread(pthread_self(), id);
  start.delegate->ThreadMain();
  ThreadIdNameManager::GetInstance()->RemoveName(pthread_self(), id);
  return nullptr;
}

}  // namespace

bool PlatformThread::CreateWithPriority(size_t stack_size, Delegate* delegate,
                                        PlatformThreadHandle* handle, ThreadPriority priority) {
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  if (stack_size > 0)
    pthread_attr_setstacksize(&attributes, std::max<size_t>(stack_size, PTHREAD_STACK_MIN));
  if (!handle) pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);

  auto start = std::make_unique<StartRecord>(StartRecord{delegate, priority});
  const platform::ScopedBlockAsyncSignals inherited_mask;
  pthread_t thread{};
  const int error = pthread_create(&thread, &attributes, ThreadFunction, start.get());
  pthread_attr_destroy(&attributes);
  if (error != 0) return false;

  std::ignore = start.release();  // Now the thread's.
  if (handle) *handle = thread;
  return true;
}

void PlatformThread::Join(PlatformThreadHandle handle) {
  CHECK_EQ(pthread_join(handle, nullptr), 0);
}

void PlatformThread::Detach(PlatformThreadHandle handle) { pthread_detach(handle); }

void PlatformThread::SetName(const std::string& name) {
  const PlatformThreadId id = CurrentId();
  ThreadIdNameManager::GetInstance()->SetName(id, name);
  if (name != kUntrackedThreadName) tracked_objects::ThreadData::InitializeThreadContext(name);
  // The main thread's name is that of the host's process.
  if (std::cmp_not_equal(id, getpid()))
    pthread_setname_np(pthread_self(), name.substr(0, kKernelNameLength).c_str());
}

PlatformThreadId PlatformThread::CurrentId() { return static_cast<PlatformThreadId>(gettid()); }

void PlatformThread::YieldCurrentThread() { sched_yield(); }

}  // namespace base
