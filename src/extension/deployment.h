#pragma once

#include <memory>

#include "deployment_settings.h"

namespace kbase {

// The host names and keys of the deployment that this library was built for. Any thread.
std::shared_ptr<const DeploymentSettings> GetDeploymentSettings();

// Points the library at a test's own servers and keys. Holders of the former settings keep them.
void SetDeploymentSettingsForTesting(DeploymentSettings settings);

}  // namespace kbase
