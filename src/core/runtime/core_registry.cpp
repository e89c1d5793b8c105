#include "core/runtime/core_registry.h"

#include <map>
#include <mutex>
#include <utility>

#include "base/no_destructor.h"
#include "core/runtime/kiv_core_impl.h"

namespace base::core {
namespace {

struct Registry {
  std::mutex mutex;
  std::map<std::pair<CoreLine, CoreId>, std::shared_ptr<IKivCore>> cores;
  uint64_t cursor = 0;
};

// Never destroyed: a host may exit while its cores run.
Registry& GetRegistry() {
  static NoDestructor<Registry> registry;
  return *registry;
}

}  // namespace

CoreId AllocateCoreID() {
  Registry& registry = GetRegistry();
  std::lock_guard lock(registry.mutex);
  for (CoreId tries = 0; tries < kMaxRoomCores; ++tries, ++registry.cursor) {
    const auto id = static_cast<CoreId>(registry.cursor % kMaxRoomCores + 1);
    if (!registry.cores.contains({CoreLine::kRoom, id})) return id;
  }
  return 0;
}

std::shared_ptr<IKivCore> CreateKivCore(CoreLine line, CoreId id, const std::string& thread_name,
                                        CoreOwnerCallbacks callbacks) {
  return std::make_shared<KivCore_Impl>(line, id, thread_name, std::move(callbacks));
}

std::shared_ptr<IKivCore> GetKivCore(CoreLine line, CoreId id) {
  Registry& registry = GetRegistry();
  std::lock_guard lock(registry.mutex);
  const auto found = registry.cores.find({line, id});
  return found == registry.cores.end() ? nullptr : found->second;
}

// A core that leaves the registry may be freed, which joins threads; so that happens unlocked.

void RegisterKivCore(CoreLine line, CoreId id, std::shared_ptr<IKivCore> core) {
  Registry& registry = GetRegistry();
  std::lock_guard lock(registry.mutex);
  registry.cores[{line, id}].swap(core);
}

void RemoveKivCore(CoreLine line, CoreId id) {
  Registry& registry = GetRegistry();
  std::unique_lock lock(registry.mutex);
  const auto removed = registry.cores.extract({line, id});
  lock.unlock();
}

void ResetCoreRegistryForTesting() {
  Registry& registry = GetRegistry();
  std::unique_lock lock(registry.mutex);
  const auto removed = std::exchange(registry.cores, {});
  registry.cursor = 0;
  lock.unlock();
}

}  // namespace base::core
