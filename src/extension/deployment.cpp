#include "extension/deployment.h"

#include <mutex>
#include <utility>

namespace kbase {
namespace {

struct Holder {
  std::mutex mutex;
  std::shared_ptr<const DeploymentSettings> settings = std::make_shared<DeploymentSettings>();
};

// Never destroyed: our threads may still ask while the host process exits.
Holder& GetHolder() {
  static Holder* const holder = new Holder;
  return *holder;
}

}  // namespace

std::shared_ptr<const DeploymentSettings> GetDeploymentSettings() {
  Holder& holder = GetHolder();
  std::lock_guard lock(holder.mutex);
  return holder.settings;
}

void SetDeploymentSettingsForTesting(DeploymentSettings settings) {
  Holder& holder = GetHolder();
  std::lock_guard lock(holder.mutex);
  holder.settings = std::make_shared<DeploymentSettings>(std::move(settings));
}

}  // namespace kbase
