#pragma once

#include <cstdint>

#include "base/time/time.h"

namespace base::core {

// After this many unanswered heartbeats in a row a link is given up.
inline constexpr uint32_t kMaxHeartPingFailures = 6;

// When a quiet link sends heartbeats. The wait for the first answer is the global configuration's
// heartPingTimeout.
struct LinkTimings {
  TimeDelta receive_idle = TimeDelta::FromSeconds(30);
  TimeDelta send_idle = TimeDelta::FromSeconds(180);
  TimeDelta heart_ping_retry = TimeDelta::FromSeconds(3);  // The wait for each later answer.
};

// Any thread.
LinkTimings GetLinkTimings();
void SetLinkTimingsForTesting(const LinkTimings& timings);

}  // namespace base::core
