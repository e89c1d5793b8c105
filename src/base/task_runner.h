#pragma once

#include <memory>
#include <utility>

#include "base/callback.h"
#include "base/location.h"
#include "base/time/time.h"

namespace base {

// Takes tasks from any thread. Runners are held by std::shared_ptr and may outlive their thread.
//
// Posting never blocks and never runs the task on the spot. It answers false, and destroys the
// task, when the task is null or the runner's loop has gone. True is no promise: a task that is
// still queued when its loop ends is destroyed without running.
class TaskRunner {
 public:
  virtual ~TaskRunner() = default;

  virtual bool PostDelayedTask(const Location& from_here, Closure task, TimeDelta delay) = 0;
  virtual bool RunsTasksOnCurrentThread() const = 0;

  bool PostTask(const Location& from_here, Closure task) {
    return PostDelayedTask(from_here, std::move(task), TimeDelta());
  }

  // The same, with the caller's place as the location.
  bool PostTask(Closure task, const Location& from_here = Location::Current()) {
    return PostTask(from_here, std::move(task));
  }
  bool PostDelayedTask(Closure task, TimeDelta delay,
                       const Location& from_here = Location::Current()) {
    return PostDelayedTask(from_here, std::move(task), delay);
  }

  // Runs `task` here and then `reply` on the calling thread's loop, where `task` is released first.
  // Neither may be null. False when the calling thread has no loop or the post is refused.
  bool PostTaskAndReply(const Location& from_here, Closure task, Closure reply);
};

// Runs its tasks one at a time, in posting order.
class SequencedTaskRunner : public TaskRunner {
 public:
  // The task does not run inside a nested run loop but waits for its end.
  virtual bool PostNonNestableDelayedTask(const Location& from_here, Closure task,
                                          TimeDelta delay) = 0;
};

// Runs its tasks on one thread.
class SingleThreadTaskRunner : public SequencedTaskRunner {};

// Publishes a runner as its thread's own for as long as the handle lives.
class ThreadTaskRunnerHandle {
 public:
  explicit ThreadTaskRunnerHandle(std::shared_ptr<SingleThreadTaskRunner> task_runner);
  ~ThreadTaskRunnerHandle();
  ThreadTaskRunnerHandle(const ThreadTaskRunnerHandle&) = delete;
  ThreadTaskRunnerHandle& operator=(const ThreadTaskRunnerHandle&) = delete;

  // The calling thread's runner; null on a thread without a message loop.
  static std::shared_ptr<SingleThreadTaskRunner> Get();

 private:
  const std::shared_ptr<SingleThreadTaskRunner> task_runner_;
};

}  // namespace base
