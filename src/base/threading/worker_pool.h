#pragma once

#include "base/callback.h"
#include "base/location.h"

namespace base {

// Runs blocking work off the caller's thread. Such work is rare, so each task gets a thread that
// ends with it, and none idles in the host's process. Any thread.
class WorkerPool {
 public:
  WorkerPool() = delete;

  // Tasks run once, in no order and perhaps at the same time; a slow one holds up no other. False
  // when no thread can be started: the task is then released without having run.
  static bool PostTask(const Location& from_here, Closure task, bool task_is_slow);
};

}  // namespace base
