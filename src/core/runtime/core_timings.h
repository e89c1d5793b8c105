#pragma once

#include <cstdint>

namespace base::core {

// The periods of a core's timers, in milliseconds.
struct CoreTimings {
  int64_t timeout_check_ms = 2000;
  int64_t resend_ms = 10000;
  int64_t memory_report_ms = 7000;
  int64_t offline_grace_ms = 1000;  // How long the network may be gone before the link is lost.
};

CoreTimings GetCoreTimings();

// For the cores made from now on.
void SetCoreTimingsForTesting(const CoreTimings& timings);

}  // namespace base::core
