#pragma once

#include <mutex>

namespace base {

// A mutex that its owner may enter again. It also works with the standard lock holders.
class Lock {
 public:
  void Acquire() { mutex_.lock(); }
  void Release() { mutex_.unlock(); }

  void lock() { mutex_.lock(); }
  void unlock() { mutex_.unlock(); }
  bool try_lock() { return mutex_.try_lock(); }

 private:
  std::recursive_mutex mutex_;
};

using AutoLock = std::lock_guard<Lock>;

}  // namespace base
