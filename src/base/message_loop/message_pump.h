#pragma once

#include <cstdint>

#include "base/time/time.h"

namespace base {

// Sleeps until its message loop has work, and then calls the loop. A pump is made, run and
// destroyed on its loop's thread.
class MessagePump {
 public:
  // Each operation answers whether it did any work.
  class Delegate {
   public:
    virtual ~Delegate() = default;

    virtual bool DoWork() = 0;
    // Leaves in `next_delayed_work_time` when to call again; null when nothing is waiting.
    virtual bool DoDelayedWork(TimeTicks* next_delayed_work_time) = 0;
    // Called before the pump sleeps.
    virtual bool DoIdleWork() = 0;
  };

  virtual ~MessagePump() = default;

  // Serves `delegate` until Quit.
  virtual void Run(Delegate* delegate) = 0;

  // Ends the innermost Run.
  virtual void Quit() = 0;

  // Wakes the pump. Called from any thread with the loop's queue locked, at any time between the
  // pump's construction and its destruction: also before Run and after it has returned.
  virtual void ScheduleWork() = 0;

  // Asks for DoDelayedWork at that time.
  virtual void ScheduleDelayedWork(const TimeTicks& delayed_work_time) = 0;

  virtual void SetTimerSlack(uint32_t /*timer_slack*/) {}
};

}  // namespace base
