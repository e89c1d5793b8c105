#include "base/synchronization/waitable_event.h"

#include <algorithm>
#include <chrono>

namespace base {
namespace {

// About 49 days; a longer wait could overflow the clock's nanoseconds.
constexpr TimeDelta kLongestWait = TimeDelta::FromMilliseconds(0xFFFFFFFF);

}  // namespace

void WaitableEvent::Reset() {
  std::lock_guard lock(mutex_);
  signaled_ = false;
}

void WaitableEvent::Signal() {
  // Notified under the lock, since the waiter may destroy the event as soon as it is released.
  std::lock_guard lock(mutex_);
  signaled_ = true;
  changed_.notify_all();
}

void WaitableEvent::Wait() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return signaled_; });
  signaled_ = manual_reset_;
}

bool WaitableEvent::TimedWait(TimeDelta timeout) {
  const std::chrono::microseconds wait(
      std::clamp(timeout, TimeDelta(), kLongestWait).InMicroseconds());
  std::unique_lock lock(mutex_);
  if (!changed_.wait_for(lock, wait, [this] { return signaled_; })) return false;
  signaled_ = manual_reset_;
  return true;
}

}  // namespace base
