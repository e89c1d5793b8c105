#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "base/task_runner.h"
#include "extension/thread/framework_thread.h"

namespace kbase {

// Posts tasks to threads by their numbers. Any thread; never destroyed.
//
// A post answers false, and destroys the task, when no thread has the number or its runner refuses.
class ThreadManager {
 public:
  ThreadManager() = delete;

  // On a FrameworkThread, for itself. False for a negative number, for one that another thread
  // holds and for a second, different one. Each registration needs its own UnregisterThread.
  static bool RegisterThread(int64_t number);
  static bool UnregisterThread();

  static bool PostTask(int64_t number, base::Closure task,
                       const base::Location& from_here = base::Location::Current());
  static bool PostDelayedTask(int64_t number, base::Closure task, base::TimeDelta delay,
                              const base::Location& from_here = base::Location::Current());
  // To the calling thread's own loop.
  static bool PostDelayedTask(base::Closure task, base::TimeDelta delay,
                              const base::Location& from_here = base::Location::Current());
  // The reply runs on the calling thread's loop; false when it has none.
  static bool PostTaskAndReply(int64_t number, base::Closure task, base::Closure reply,
                               const base::Location& from_here = base::Location::Current());

  // Null when no thread has the number. Busy paths keep the runner and spare the look-up, whose
  // lock the whole process shares.
  static std::shared_ptr<base::SingleThreadTaskRunner> GetTaskRunner(int64_t number);

  // "global_timer_thread", started when it is not running; null when that fails. It lives while a
  // caller holds it.
  static std::shared_ptr<FrameworkThread> GetGlobalTimerThread();

  // Null while that thread is not running. Never starts it.
  static std::shared_ptr<base::SingleThreadTaskRunner> GetGlobalTimerTaskRunner();
};

// These answer what the runner answers, and false for a null runner.
bool PostTaskToRunner(const std::shared_ptr<base::TaskRunner>& runner,
                      const base::Location& from_here, base::Closure task);
bool PostDelayedTaskToRunner(const std::shared_ptr<base::TaskRunner>& runner,
                             const base::Location& from_here, base::Closure task,
                             base::TimeDelta delay);

// Milliseconds since 1970-01-01 UTC.
int64_t GetCurrentTimeMs();

// The MiB that are free for us on the disk of the path's parent folder; 0 when unknown.
int64_t GetFreeDiskSpaceMB(const std::string& path);

}  // namespace kbase
