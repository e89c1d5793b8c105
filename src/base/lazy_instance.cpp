#include "base/lazy_instance.h"

#include "base/at_exit.h"
#include "base/threading/platform_thread.h"

namespace base::internal {

bool NeedsLazyInstance(LazyInstanceState* state) {
  uintptr_t none = 0;
  if (state->load() == none && state->compare_exchange_strong(none, kLazyInstanceCreating))
    return true;
  WaitForInstance(state);
  return false;
}

void CompleteLazyInstance(LazyInstanceState* state, void* instance, void* lazy_instance,
                          void (*destructor)(void*)) {
  state->store(reinterpret_cast<uintptr_t>(instance));
  if (destructor) AtExitManager::RegisterCallback(destructor, lazy_instance);
}

void* WaitForInstance(const LazyInstanceState* state) {
  uintptr_t value = 0;
  while ((value = state->load()) == kLazyInstanceCreating) PlatformThread::YieldCurrentThread();
  return reinterpret_cast<void*>(value);
}

}  // namespace base::internal
