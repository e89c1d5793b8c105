#include "base/synchronization/lock.h"

#include <optional>

#include "platform/address_wait.h"

namespace base {

uintptr_t Lock::CurrentThreadToken() {
  static thread_local const char token = 0;
  return reinterpret_cast<uintptr_t>(&token);
}

void Lock::Acquire() {
  const uintptr_t self = CurrentThreadToken();
  if (Owned(self)) {
    ++depth_;
    return;
  }
  for (int spin = 0; spin < kSpinCount; ++spin) {
    uint32_t expected = kFree;
    if (state_.load(std::memory_order_relaxed) == kFree &&
        state_.compare_exchange_weak(expected, kTaken, std::memory_order_acquire,
                                     std::memory_order_relaxed)) {
      Own(self);
      return;
    }
    platform::CpuRelax();
  }
  // From here the lock is marked as slept on, so that its holder wakes one sleeper as it lets go.
  while (state_.exchange(kTakenWithSleepers, std::memory_order_acquire) != kFree) {
    platform::WaitOnAddress(state_, kTakenWithSleepers, std::nullopt);
  }
  Own(self);
}

bool Lock::Try() {
  const uintptr_t self = CurrentThreadToken();
  if (Owned(self)) {
    ++depth_;
    return true;
  }
  uint32_t expected = kFree;
  if (!state_.compare_exchange_strong(expected, kTaken, std::memory_order_acquire,
                                      std::memory_order_relaxed)) {
    return false;
  }
  Own(self);
  return true;
}

void Lock::Release() {
  if (--depth_ > 0) return;
  owner_.store(0, std::memory_order_relaxed);
  if (state_.exchange(kFree, std::memory_order_release) == kTakenWithSleepers) {
    platform::WakeByAddressSingle(state_);
  }
}

}  // namespace base
