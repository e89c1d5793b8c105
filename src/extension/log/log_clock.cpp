/*
 * Gives log lines their time, from the system clock or a value set for tests, and converts it to
 * local time.
 */
#include "extension/log/log_clock.h"

#include <atomic>
#include <chrono>

namespace kbase {
namespace {

std::atomic<int64_t> g_stopped_at_ms{0};

}  // namespace

int64_t LogClockMs() {
  if (const int64_t stopped_at = g_stopped_at_ms.load(std::memory_order_relaxed)) return stopped_at;
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  return std::chrono::duration_cast<std::chrono::milliseconds>(now).count();
}

const std::tm& LocalLogTime(int64_t time_ms) {
  thread_local std::time_t converted_second = -1;
  thread_local std::tm local_time{};
  // Milliseconds are cut off, so 1500 and 1999 both give second 1 and the later call skips
  // localtime_r.
  const std::time_t second = time_ms / kMsPerSecond;
  if (second != converted_second) {
    localtime_r(&second, &local_time);
    converted_second = second;
  }
  return local_time;
}

void SetLogClockForTesting(int64_t time_ms) { g_stopped_at_ms = time_ms; }

}  // namespace kbase
