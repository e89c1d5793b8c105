#include "core/link/link_timings.h"

#include <atomic>

namespace base::core {
namespace {

// Every link reads these at every read and write, so they are not behind a lock.
constinit std::atomic<TimeDelta> g_receive_idle = LinkTimings().receive_idle;
constinit std::atomic<TimeDelta> g_send_idle = LinkTimings().send_idle;
constinit std::atomic<TimeDelta> g_heart_ping_retry = LinkTimings().heart_ping_retry;

}  // namespace

LinkTimings GetLinkTimings() { return {g_receive_idle, g_send_idle, g_heart_ping_retry}; }

void SetLinkTimingsForTesting(const LinkTimings& timings) {
  g_receive_idle = timings.receive_idle;
  g_send_idle = timings.send_idle;
  g_heart_ping_retry = timings.heart_ping_retry;
}

}  // namespace base::core
