#include "extension/memory/singleton.h"

namespace kbase {

std::shared_ptr<base::AtExitManager> GetSharedAtExitManager() {
  struct Shared {
    std::mutex mutex;
    std::weak_ptr<base::AtExitManager> manager;
  };
  static base::NoDestructor<Shared> shared;

  std::lock_guard lock(shared->mutex);
  auto manager = shared->manager.lock();
  if (!manager) shared->manager = manager = std::make_shared<base::AtExitManager>();
  return manager;
}

}  // namespace kbase
