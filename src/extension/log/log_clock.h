#pragma once

#include <cstdint>
#include <ctime>

namespace kbase {

inline constexpr int64_t kMsPerSecond = 1000;

// The time by which lines are stamped and files are named, in milliseconds since 1970.
int64_t LogClockMs();

// That time in the local zone. The C library converts under a process-wide lock, so each thread
// keeps its last answer, which is valid until its next call.
const std::tm& LocalLogTime(int64_t time_ms);

// Stops the clock at `time_ms`; 0 lets it run again.
void SetLogClockForTesting(int64_t time_ms);

}  // namespace kbase
