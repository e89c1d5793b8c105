#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

namespace base {

// A lock that its owner may take again. A thread that finds it taken tries again for a while before
// it sleeps, since most holders let go within a few instructions. It also works with the standard
// lock holders.
class Lock {
 public:
  // How often a thread looks at a taken lock before it sleeps.
  static constexpr int kSpinCount = 2000;

  Lock() = default;
  Lock(const Lock&) = delete;
  Lock& operator=(const Lock&) = delete;

  void Acquire();
  void Release();
  bool Try();

  void lock() { Acquire(); }
  void unlock() { Release(); }
  bool try_lock() { return Try(); }

 private:
  enum State : uint32_t { kFree, kTaken, kTakenWithSleepers };

  static uintptr_t CurrentThreadToken();

  bool Owned(uintptr_t self) const { return owner_.load(std::memory_order_relaxed) == self; }
  void Own(uintptr_t self) {
    owner_.store(self, std::memory_order_relaxed);
    depth_ = 1;
  }

  std::atomic<uint32_t> state_{kFree};
  // The thread that holds the lock, or 0; only that thread reads its own token here.
  std::atomic<uintptr_t> owner_{0};
  uint32_t depth_ = 0;
};

using AutoLock = std::lock_guard<Lock>;

}  // namespace base
