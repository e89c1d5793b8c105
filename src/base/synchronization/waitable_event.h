#pragma once

#include <condition_variable>
#include <mutex>

#include "base/time/time.h"

namespace base {

// A flag that threads can wait for. A manual-reset event stays signalled until Reset; any other
// releases one waiter per signal. A released waiter may destroy the event at once.
class WaitableEvent {
 public:
  WaitableEvent(bool manual_reset, bool initially_signaled)
      : manual_reset_(manual_reset), signaled_(initially_signaled) {}

  void Reset();
  void Signal();
  void Wait();

  // True when signalled in time. A span of zero or less only looks.
  bool TimedWait(TimeDelta timeout);

 private:
  const bool manual_reset_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool signaled_;
};

}  // namespace base
