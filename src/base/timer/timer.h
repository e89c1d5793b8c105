#pragma once

#include <memory>

#include "base/task_runner.h"

namespace base {

// Runs a task after a delay, once or again and again, on the runner given to SetTaskRunner or else
// on the loop of the thread that starts it. With neither, or when that loop ends, it is stopped.
//
// Any thread may start, stop or destroy a timer, and so may its own task. None of that waits for a
// run that has already begun on another thread: such a task must keep what it uses alive by itself,
// for instance by locking a std::weak_ptr to its owner.
//
// Restarting is cheap: a timer whose queued task comes early enough posts nothing.
class Timer {
 public:
  // `retain_user_task` keeps the task after Stop, so that Reset can arm the timer again.
  Timer(bool retain_user_task, bool is_repeating);
  virtual ~Timer();
  Timer(const Timer&) = delete;
  Timer& operator=(const Timer&) = delete;

  bool IsRunning() const;
  TimeDelta GetCurrentDelay() const;

  // Holds from the next Start or Reset. Null restores the default.
  void SetTaskRunner(std::shared_ptr<SingleThreadTaskRunner> task_runner);

  // Replaces the task and the schedule.
  void Start(const Location& posted_from, TimeDelta delay, Closure user_task);
  void Start(TimeDelta delay, Closure user_task,
             const Location& posted_from = Location::Current()) {
    Start(posted_from, delay, std::move(user_task));
  }

  void Stop();

  // Begins the delay afresh. Does nothing without a task.
  void Reset();

 protected:
  // The runner of a timer that has none of its own; asked at each Start and Reset.
  virtual std::shared_ptr<SingleThreadTaskRunner> DefaultTaskRunner() const;

 private:
  class Core;

  const std::shared_ptr<Core> core_;
};

class OneShotTimer : public Timer {
 public:
  OneShotTimer() : Timer(/*retain_user_task=*/false, /*is_repeating=*/false) {}
};

// Each period is measured from the beginning of the previous run.
class RepeatingTimer : public Timer {
 public:
  RepeatingTimer() : Timer(/*retain_user_task=*/true, /*is_repeating=*/true) {}
};

}  // namespace base
