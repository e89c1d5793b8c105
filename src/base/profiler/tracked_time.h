#pragma once

#include <cstdint>

#include "base/time/time.h"

namespace tracked_objects {

// The task profiler's spans: 32-bit milliseconds.
class Duration {
 public:
  constexpr Duration() = default;
  static constexpr Duration FromMilliseconds(int32_t milliseconds) {
    return Duration(milliseconds);
  }

  constexpr int32_t InMilliseconds() const { return ms_; }

 private:
  constexpr explicit Duration(int32_t milliseconds) : ms_(milliseconds) {}

  int32_t ms_ = 0;
};

// The monotonic clock in milliseconds, cut to 32 bits. Zero is the null time.
class TrackedTime {
 public:
  constexpr TrackedTime() = default;
  constexpr explicit TrackedTime(base::TimeTicks ticks)
      : ms_(static_cast<uint32_t>(ticks.ToInternalValue() / 1000)) {}
  static TrackedTime Now() { return TrackedTime(base::TimeTicks::Now()); }

  constexpr bool is_null() const { return ms_ == 0; }
  constexpr Duration operator-(TrackedTime other) const {
    return Duration::FromMilliseconds(static_cast<int32_t>(ms_ - other.ms_));
  }

 private:
  uint32_t ms_ = 0;
};

}  // namespace tracked_objects
