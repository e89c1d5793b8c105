#pragma once

#include <optional>

#include "base/message_loop/message_pump.h"
#include "base/synchronization/waitable_event.h"

namespace base {

// The cycle that our own pumps share; they differ in what they sleep on.
class SleepingMessagePump : public MessagePump {
 public:
  void Run(Delegate* delegate) final;
  void Quit() final;
  void ScheduleDelayedWork(const TimeTicks& delayed_work_time) final;

 protected:
  // Sleeps until ScheduleWork or an event of the pump's own, at most for `timeout`.
  virtual void Sleep(std::optional<TimeDelta> timeout) = 0;

  // Handles the pump's own events without sleeping, so that a busy loop does not starve them.
  virtual void Poll() {}

 private:
  void SleepUntilDue();

  TimeTicks delayed_work_time_;
  bool* should_quit_ = nullptr;  // Of the innermost Run.
};

// The pump of a loop that only runs tasks. It needs no descriptor.
class MessagePumpDefault final : public SleepingMessagePump {
 public:
  void ScheduleWork() override { event_.Signal(); }

 private:
  void Sleep(std::optional<TimeDelta> timeout) override;

  WaitableEvent event_{/*manual_reset=*/false, /*initially_signaled=*/false};
};

}  // namespace base
