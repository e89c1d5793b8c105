#pragma once

#include <atomic>
#include <cstdint>
#include <optional>

#include "base/time/time.h"

namespace base {

// A flag that threads can wait for. A manual-reset event stays signalled until Reset; any other
// releases one waiter per signal. A released waiter may destroy the event at once.
//
// The flag and the count of sleeping waiters share one word, so that signalling an event that
// nobody sleeps on costs no system call, and a woken waiter has no lock to take.
class WaitableEvent {
 public:
  WaitableEvent(bool manual_reset, bool initially_signaled)
      : manual_reset_(manual_reset), state_(initially_signaled ? kSignaled : 0) {}

  void Reset();
  void Signal();
  void Wait();

  // True when signalled in time. A span of zero or less only looks.
  bool TimedWait(TimeDelta timeout);

 private:
  static constexpr uint32_t kSignaled = 1;
  static constexpr uint32_t kOneSleeper = 2;

  bool TakeSignal();
  bool WaitUntil(std::optional<TimeTicks> deadline);

  const bool manual_reset_;
  std::atomic<uint32_t> state_;
};

}  // namespace base
