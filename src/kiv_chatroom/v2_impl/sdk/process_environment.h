#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/runtime/shared_facilities.h"
#include "kiv/v2/error.h"
#include "kiv/v2/init_option.h"

namespace v2 {

// The full folder, without a final slash, that an option's appDataPath means. Nothing when the path
// is invalid.
std::optional<std::string> resolveDataFolder(const std::string& appDataPath);

// What the V2 interface sets up in the process from init() to uninit(). Of what it shares with the
// C interface, it ends only its own share.
class ProcessEnvironment {
 public:
  // Fills the data folder, applies the settings and opens the log.
  ProcessEnvironment(const V2KIVInitOption& option, const std::string& dataFolder);
  ~ProcessEnvironment();
  ProcessEnvironment(const ProcessEnvironment&) = delete;
  ProcessEnvironment& operator=(const ProcessEnvironment&) = delete;

  // Makes the process ready for links and transfers. Answers the error, if any.
  kstd::optional<V2KIVError> startNetwork(const V2KIVInitOption& option);

 private:
  void openLog(const V2KIVBasicOption& option, const std::string& dataFolder);
  void initRsxEnvironment(const V2KIVInitOption& option);

  const base::core::SharedFacilities facilities_;
  bool forwardsLog_ = false;
  // Set while the high-availability layer runs.
  std::optional<int32_t> networkCallbackId_;
};

}  // namespace v2
