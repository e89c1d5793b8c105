#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "base/time/time.h"

namespace base::trace_event {

class ConvertableToTraceFormat;

// The enabled bits of one category group. Hooks keep a pointer to it and read it without a lock.
using CategoryFlags = std::atomic<uint8_t>;
inline constexpr uint8_t kEnabledForRecording = 0x1;
inline constexpr uint8_t kEnabledForMonitoring = 0x2;
inline constexpr uint8_t kEnabledForEventCallback = 0x4;
inline constexpr uint8_t kEnabledForEtwExport = 0x8;

inline constexpr char kPhaseComplete = 'X';

inline constexpr uint32_t kFlagMangleId = 0x4;
inline constexpr uint32_t kFlagFlowIn = 0x100;
inline constexpr uint32_t kFlagFlowOut = 0x200;

inline constexpr uint8_t kValueTypeInt = 3;
inline constexpr uint8_t kValueTypeString = 6;  // A pointer to text that is not copied.

// Finds a recorded event again. All zero when nothing was recorded.
struct TraceEventHandle {
  uint32_t chunk_seq = 0;
  uint32_t chunk_index = 0;
  uint32_t event_index = 0;
};

// The process-wide collector of trace events. No category is enabled, so it records nothing.
class TraceLog {
 public:
  static TraceLog* GetInstance() {
    static TraceLog log;
    return &log;
  }

  // Never null.
  static const CategoryFlags* GetCategoryGroupEnabled(const char* /*category_group*/) {
    static const CategoryFlags disabled{0};
    return &disabled;
  }

  TraceEventHandle AddTraceEventWithThreadIdAndTimestamp(
      char /*phase*/, const CategoryFlags* /*category*/, const char* /*name*/, uint64_t /*id*/,
      uint64_t /*bind_id*/, int /*thread_id*/, TimeTicks /*timestamp*/, int /*num_args*/,
      const char* const* /*arg_names*/, const uint8_t* /*arg_types*/,
      const uint64_t* /*arg_values*/,
      const std::shared_ptr<ConvertableToTraceFormat>* /*convertable_values*/, uint32_t /*flags*/) {
    return {};
  }

  void UpdateTraceEventDuration(const CategoryFlags* /*category*/, const char* /*name*/,
                                TraceEventHandle /*handle*/) {}
};

}  // namespace base::trace_event
