#pragma once

// The vocabulary that the trace log, its hooks and its buffers share.

#include <atomic>
#include <cstdint>
#include <memory>

namespace base::trace_event {

class ConvertableToTraceFormat;

// The enabled bits of one category group. Hooks keep a pointer to it and read it without a lock.
using CategoryFlags = std::atomic<uint8_t>;
inline constexpr uint8_t kEnabledForRecording = 0x1;
inline constexpr uint8_t kEnabledForMonitoring = 0x2;
inline constexpr uint8_t kEnabledForEventCallback = 0x4;
inline constexpr uint8_t kEnabledForEtwExport = 0x8;

// Whether a hook should report its event.
inline bool IsEnabledForHooks(const CategoryFlags* category) {
  return category->load(std::memory_order_relaxed) &
         (kEnabledForRecording | kEnabledForEventCallback | kEnabledForEtwExport);
}

inline constexpr char kPhaseBegin = 'B';
inline constexpr char kPhaseEnd = 'E';
inline constexpr char kPhaseComplete = 'X';  // A beginning, to which a duration is added later.
inline constexpr char kPhaseMetadata = 'M';
inline constexpr char kPhaseNestableAsyncBegin = 'b';
inline constexpr char kPhaseNestableAsyncEnd = 'e';

inline constexpr uint32_t kFlagCopy =
    0x1;  // The event copies its name and all its arguments' texts.
inline constexpr uint32_t kFlagHasId = 0x2;
inline constexpr uint32_t kFlagMangleId = 0x4;  // Makes ids unique among processes.
inline constexpr uint32_t kFlagFlowIn = 0x100;
inline constexpr uint32_t kFlagFlowOut = 0x200;

// What the 64 bits of an argument's value are.
inline constexpr uint8_t kValueTypeBool = 1;
inline constexpr uint8_t kValueTypeUint = 2;
inline constexpr uint8_t kValueTypeInt = 3;
inline constexpr uint8_t kValueTypeDouble = 4;
inline constexpr uint8_t kValueTypePointer = 5;
inline constexpr uint8_t kValueTypeString = 6;       // A pointer to text that is not copied.
inline constexpr uint8_t kValueTypeCopyString = 7;   // A pointer to text that the event copies.
inline constexpr uint8_t kValueTypeConvertable = 8;  // Unused: the value is the convertable.

// A caller's arguments, as parallel arrays. An array that no argument needs may be null.
struct TraceArguments {
  int count = 0;
  const char* const* names = nullptr;
  const uint8_t* types = nullptr;
  const uint64_t* values = nullptr;
  const std::shared_ptr<ConvertableToTraceFormat>* convertables = nullptr;
};

// Finds a recorded event again. All zero when nothing was recorded.
struct TraceEventHandle {
  uint32_t chunk_seq = 0;
  uint32_t chunk_index : 26 = 0;
  uint32_t event_index : 6 = 0;
};

}  // namespace base::trace_event
