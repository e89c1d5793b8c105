#pragma once

#include <atomic>
#include <cstdint>
#include <new>

namespace base {
namespace internal {

// 0: no instance; 1: being made; anything else: the instance's address.
using LazyInstanceState = std::atomic<uintptr_t>;
inline constexpr uintptr_t kLazyInstanceCreating = 1;

// True for the one caller that must make the instance; the others wait until it exists.
bool NeedsLazyInstance(LazyInstanceState* state);

// Publishes the instance, and hands `destructor(lazy_instance)`, if any, to the at-exit manager.
void CompleteLazyInstance(LazyInstanceState* state, void* instance, void* lazy_instance,
                          void (*destructor)(void*));

void* WaitForInstance(const LazyInstanceState* state);

}  // namespace internal

// A static object that is built by the first thread to use it, and needs no static constructor. The
// at-exit manager destroys it, after which the next use builds another; a leaky one stays for good.
template <typename T, bool Leaky = false>
class LazyInstance {
 public:
  T& Get() {
    if (internal::NeedsLazyInstance(&state_)) {
      internal::CompleteLazyInstance(&state_, new (storage_) T(), this, Leaky ? nullptr : &Destroy);
    }
    return *static_cast<T*>(internal::WaitForInstance(&state_));
  }

 private:
  static void Destroy(void* lazy_instance) {
    auto* self = static_cast<LazyInstance*>(lazy_instance);
    self->Get().~T();
    self->state_ = 0;
  }

  internal::LazyInstanceState state_{0};
  alignas(T) unsigned char storage_[sizeof(T)]{};
};

}  // namespace base
