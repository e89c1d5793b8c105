#pragma once

#include <memory>

#include "core/runtime/kiv_core.h"

namespace base {
class SingleThreadTaskRunner;
}

namespace base::core {

// One core's share in the process's statistics reporter, which runs from the first share to the
// last. Every share configures it anew.
class ReporterShare {
 public:
  explicit ReporterShare(const CoreStartOptions& options);
  ~ReporterShare();
  ReporterShare(const ReporterShare&) = delete;
  ReporterShare& operator=(const ReporterShare&) = delete;

  // Lends the reporter a thread to post from, which must run for as long as the share lives.
  void LendThread(std::shared_ptr<SingleThreadTaskRunner> runner);

 private:
  std::shared_ptr<SingleThreadTaskRunner> lent_runner_;
};

}  // namespace base::core
