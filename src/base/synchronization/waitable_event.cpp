#include "base/synchronization/waitable_event.h"

#include <algorithm>
#include <chrono>

#include "platform/address_wait.h"

namespace base {
namespace {

// About 49 days, as the longest wait that the clock's nanoseconds hold safely.
constexpr TimeDelta kLongestWait = TimeDelta::FromMilliseconds(0xFFFFFFFF);

}  // namespace

void WaitableEvent::Reset() { state_.fetch_and(~kSignaled, std::memory_order_acq_rel); }

void WaitableEvent::Signal() {
  // After this exchange a released waiter may destroy the event, so only its address is used below.
  const uint32_t before = state_.fetch_or(kSignaled, std::memory_order_acq_rel);
  if (before >= kOneSleeper) platform::WakeByAddressAll(state_);
}

void WaitableEvent::Wait() { WaitUntil(std::nullopt); }

bool WaitableEvent::TimedWait(TimeDelta timeout) {
  if (!timeout.is_positive()) return TakeSignal();
  return WaitUntil(TimeTicks::Now() + std::min(timeout, kLongestWait));
}

bool WaitableEvent::TakeSignal() {
  uint32_t state = state_.load(std::memory_order_acquire);
  while (state & kSignaled) {
    if (manual_reset_) return true;
    if (state_.compare_exchange_weak(state, state & ~kSignaled, std::memory_order_acquire)) {
      return true;
    }
  }
  return false;
}

bool WaitableEvent::WaitUntil(std::optional<TimeTicks> deadline) {
  for (;;) {
    if (TakeSignal()) return true;
    std::optional<std::chrono::microseconds> left;
    if (deadline) {
      const TimeDelta rest = *deadline - TimeTicks::Now();
      if (!rest.is_positive()) return false;
      left.emplace(rest.InMicroseconds() + 1);
    }
    // Counted among the sleepers before the last look, so that a signal in between is seen either
    // here or by the kernel, which sleeps only while the word is unchanged.
    const uint32_t sleeping =
        state_.fetch_add(kOneSleeper, std::memory_order_acq_rel) + kOneSleeper;
    if (!(sleeping & kSignaled)) platform::WaitOnAddress(state_, sleeping, left);
    state_.fetch_sub(kOneSleeper, std::memory_order_relaxed);
  }
}

}  // namespace base
