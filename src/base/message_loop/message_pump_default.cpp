/*
 * Goes round the delegate's immediate, delayed and idle work, and sleeps only after a round in
 * which none of them did anything.
 */
#include "base/message_loop/message_pump_default.h"

#include <utility>

namespace base {

void SleepingMessagePump::Run(Delegate* delegate) {
  bool should_quit = false;
  // The flag is local to this call, so a Quit in a nested Run leaves the outer one going.
  bool* const outer = std::exchange(should_quit_, &should_quit);
  while (!should_quit) {
    Poll();
    bool did_work = delegate->DoWork();
    if (should_quit) break;
    did_work |= delegate->DoDelayedWork(&delayed_work_time_);
    if (did_work || should_quit) continue;
    if (!delegate->DoIdleWork() && !should_quit) SleepUntilDue();
  }
  should_quit_ = outer;
}

void SleepingMessagePump::Quit() {
  if (should_quit_) *should_quit_ = true;
}

void SleepingMessagePump::ScheduleDelayedWork(const TimeTicks& delayed_work_time) {
  delayed_work_time_ = delayed_work_time;
}

void SleepingMessagePump::SleepUntilDue() {
  if (delayed_work_time_.is_null()) {
    // No delayed task is waiting, so only a wake-up ends this sleep. A time already past skips
    // sleeping altogether.
    Sleep(std::nullopt);
  } else if (const TimeDelta delay = delayed_work_time_ - TimeTicks::Now(); delay.is_positive()) {
    Sleep(delay);
  }
}

void MessagePumpDefault::Sleep(std::optional<TimeDelta> timeout) {
  if (timeout) {
    event_.TimedWait(*timeout);
  } else {
    event_.Wait();
  }
}

}  // namespace base
