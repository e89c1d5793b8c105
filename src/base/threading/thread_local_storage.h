#pragma once

#include <pthread.h>

#include <atomic>

namespace base {
namespace internal {

// The system's thread-local keys.
struct PlatformThreadLocalStorage {
  using TLSKey = pthread_key_t;

  // On failure `key` is left unchanged. `on_thread_exit` gets a thread's value unless that is null.
  static bool AllocTLS(TLSKey* key, void (*on_thread_exit)(void*) = nullptr);
  static void FreeTLS(TLSKey key);
  static void* GetTLSValue(TLSKey key);
  static void SetTLSValue(TLSKey key, void* value);
};

// The same, for callers that cannot go on without their key.
struct ThreadLocalPlatform {
  using SlotType = PlatformThreadLocalStorage::TLSKey;

  static void AllocateSlot(SlotType* slot);
  static void FreeSlot(SlotType slot) { PlatformThreadLocalStorage::FreeTLS(slot); }
  static void* GetValueFromSlot(SlotType slot) {
    return PlatformThreadLocalStorage::GetTLSValue(slot);
  }
  static void SetValueInSlot(SlotType slot, void* value) {
    PlatformThreadLocalStorage::SetTLSValue(slot, value);
  }
};

}  // namespace internal

// Thread-local pointers with destructors, which together take one of the host's keys.
class ThreadLocalStorage {
 public:
  using TLSDestructorFunc = void (*)(void* value);

  // Normally a static. A process has 255 slots, which are never given back.
  class Slot {
   public:
    // When a thread ends, `destructor`, if any, gets the thread's value unless that is null. Later
    // slots are destroyed first, and a value that a destructor sets is destroyed in a further pass.
    void Initialize(TLSDestructorFunc destructor);
    bool initialized() const { return slot_ != 0; }

    // Null until the calling thread has set it.
    void* Get() const;
    void Set(void* value);

   private:
    std::atomic<int> slot_{0};
  };
};

}  // namespace base
