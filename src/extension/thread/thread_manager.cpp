#include "extension/thread/thread_manager.h"

#include <map>
#include <mutex>
#include <utility>

#include "base/files/file_path.h"
#include "base/no_destructor.h"
#include "base/sys_info.h"

namespace kbase {
namespace {

using Runner = std::shared_ptr<base::SingleThreadTaskRunner>;

constexpr char kTimerThreadName[] = "global_timer_thread";
constexpr int64_t kBytesPerMiB = 1 << 20;

// The runners by which the running threads are reached.
struct ThreadMap {
  std::mutex mutex;
  std::map<int64_t, Runner> by_number;
  Runner timer_runner;
};

ThreadMap& GetThreadMap() {
  static base::NoDestructor<ThreadMap> map;
  return *map;
}

std::shared_ptr<FrameworkThread> CreateTimerThread() {
  auto thread = std::make_shared<FrameworkThread>(kTimerThreadName);
  thread->SetInitCallback([] {
    ThreadMap& map = GetThreadMap();
    std::lock_guard lock(map.mutex);
    map.timer_runner = base::ThreadTaskRunnerHandle::Get();
  });
  thread->SetCleanupCallback([] {
    ThreadMap& map = GetThreadMap();
    std::lock_guard lock(map.mutex);
    // A successor may have started while this thread was ending.
    if (map.timer_runner == base::ThreadTaskRunnerHandle::Get()) map.timer_runner = nullptr;
  });
  return thread;
}

}  // namespace

bool ThreadManager::RegisterThread(int64_t number) {
  FrameworkThread::TlsData* const record = FrameworkThread::GetTlsData();
  if (number < 0 || !record) return false;
  if (record->registration_count == 0) {
    ThreadMap& map = GetThreadMap();
    std::lock_guard lock(map.mutex);
    if (map.by_number.emplace(number, base::ThreadTaskRunnerHandle::Get()).second)
      record->number = number;
  }
  if (record->number != number) return false;
  ++record->registration_count;
  return true;
}

bool ThreadManager::UnregisterThread() {
  FrameworkThread::TlsData* const record = FrameworkThread::GetTlsData();
  if (!record || record->registration_count < 1) return false;
  if (--record->registration_count == 0) {
    ThreadMap& map = GetThreadMap();
    std::lock_guard lock(map.mutex);
    map.by_number.erase(std::exchange(record->number, FrameworkThread::kNoNumber));
  }
  return true;
}

Runner ThreadManager::GetTaskRunner(int64_t number) {
  ThreadMap& map = GetThreadMap();
  std::lock_guard lock(map.mutex);
  const auto entry = map.by_number.find(number);
  return entry == map.by_number.end() ? nullptr : entry->second;
}

bool ThreadManager::PostTask(int64_t number, base::Closure task, const base::Location& from_here) {
  return PostTaskToRunner(GetTaskRunner(number), from_here, std::move(task));
}

bool ThreadManager::PostDelayedTask(int64_t number, base::Closure task, base::TimeDelta delay,
                                    const base::Location& from_here) {
  return PostDelayedTaskToRunner(GetTaskRunner(number), from_here, std::move(task), delay);
}

bool ThreadManager::PostDelayedTask(base::Closure task, base::TimeDelta delay,
                                    const base::Location& from_here) {
  return PostDelayedTaskToRunner(base::ThreadTaskRunnerHandle::Get(), from_here, std::move(task),
                                 delay);
}

bool ThreadManager::PostTaskAndReply(int64_t number, base::Closure task, base::Closure reply,
                                     const base::Location& from_here) {
  const Runner runner = GetTaskRunner(number);
  return runner && task && reply &&
         runner->PostTaskAndReply(from_here, std::move(task), std::move(reply));
}

std::shared_ptr<FrameworkThread> ThreadManager::GetGlobalTimerThread() {
  struct Shared {
    std::mutex mutex;
    std::weak_ptr<FrameworkThread> thread;
  };
  static base::NoDestructor<Shared> shared;

  // Should this turn out to be the last reference, the thread is awaited after the unlock.
  std::shared_ptr<FrameworkThread> existing;
  std::lock_guard lock(shared->mutex);
  existing = shared->thread.lock();
  if (existing && existing->IsRunning() && !existing->IsStopping()) return existing;

  auto thread = CreateTimerThread();
  if (!thread->Start() || !thread->WaitUntilThreadStarted()) return nullptr;
  shared->thread = thread;
  return thread;
}

Runner ThreadManager::GetGlobalTimerTaskRunner() {
  ThreadMap& map = GetThreadMap();
  std::lock_guard lock(map.mutex);
  return map.timer_runner;
}

bool PostTaskToRunner(const std::shared_ptr<base::TaskRunner>& runner,
                      const base::Location& from_here, base::Closure task) {
  return PostDelayedTaskToRunner(runner, from_here, std::move(task), base::TimeDelta());
}

bool PostDelayedTaskToRunner(const std::shared_ptr<base::TaskRunner>& runner,
                             const base::Location& from_here, base::Closure task,
                             base::TimeDelta delay) {
  return runner && runner->PostDelayedTask(from_here, std::move(task), delay);
}

int64_t GetCurrentTimeMs() { return base::Time::Now().ToJavaTime(); }

int64_t GetFreeDiskSpaceMB(const std::string& path) {
  if (path.empty()) return 0;
  // The -1 of a failure comes out as 0.
  return base::SysInfo::AmountOfFreeDiskSpace(base::FilePath(path).DirName()) / kBytesPerMiB;
}

}  // namespace kbase
