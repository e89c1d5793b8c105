#pragma once

#include <memory>
#include <mutex>

#include "base/at_exit.h"
#include "base/no_destructor.h"

namespace kbase {

// The process's at-exit manager, made when nobody holds one. Dropping the last reference releases
// the singletons. Keep it where no static destructor drops it while the host exits.
std::shared_ptr<base::AtExitManager> GetSharedAtExitManager();

// The base of process-wide managers: `class Foo : public Singleton<Foo>`, with a public default
// constructor. Neither it nor the destructor may ask for the instance.
//
// With `ReleaseAtExit` the at-exit manager releases the instances in the reverse order of their
// creation, and the next use makes a new one. One that is made while nobody holds a manager is
// released with the next. Without `ReleaseAtExit` the instance is never destroyed.
template <typename T, bool ReleaseAtExit = true>
class Singleton {
 public:
  Singleton(const Singleton&) = delete;
  Singleton& operator=(const Singleton&) = delete;
  virtual ~Singleton() = default;

  // Any thread. The pointer keeps the instance alive even if it is released meanwhile.
  static std::shared_ptr<T> GetInstance() {
    Slot& slot = GetSlot();
    std::lock_guard lock(slot.mutex);
    if (!slot.instance) {
      slot.instance = std::make_shared<T>();
      if constexpr (ReleaseAtExit)
        base::AtExitManager::RegisterTaskOrDefer(&Singleton::ReleaseInstance);
    }
    return slot.instance;
  }

  // Around a fork: before it, the slot's lock is taken so that no other thread holds it while the
  // process is copied; afterwards the parent gives it back, and the child, whose thread the lock no
  // longer recognises as its owner, makes it anew.
  static void LockForFork() { GetSlot().mutex.lock(); }
  static void UnlockAfterFork() { GetSlot().mutex.unlock(); }
  static void RenewLockInChild() {
    Slot& slot = GetSlot();
    slot.mutex.unlock();  // Fails in the child, but keeps the sanitizers' books.
    std::construct_at(&slot.mutex);
  }

 protected:
  Singleton() = default;

 private:
  struct Slot {
    std::recursive_mutex mutex;
    std::shared_ptr<T> instance;
  };

  static Slot& GetSlot() {
    static base::NoDestructor<Slot> slot;
    return *slot;
  }

  static void ReleaseInstance() {
    // Destroyed after the unlock: its destructor may wait for a thread that is in GetInstance.
    std::shared_ptr<T> released;
    Slot& slot = GetSlot();
    std::lock_guard lock(slot.mutex);
    released.swap(slot.instance);
  }
};

}  // namespace kbase
