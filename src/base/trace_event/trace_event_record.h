#pragma once

#include <array>
#include <memory>
#include <string>

#include "base/memory/ref_counted_memory.h"
#include "base/time/time.h"
#include "base/trace_event/convertable_to_trace_format.h"
#include "base/trace_event/trace_types.h"

namespace base::trace_event {

// Appends nothing for a convertable, which writes itself, or for an unknown type.
void AppendArgAsJson(uint8_t type, uint64_t value, std::string* out);

// All that is known of an event when it happens, its arguments aside.
struct TraceEventFacts {
  char phase = kPhaseBegin;
  const CategoryFlags* category = nullptr;
  const char* name = nullptr;
  uint64_t id = 0;
  uint64_t bind_id = 0;
  int thread_id = 0;
  TimeTicks timestamp;
  ThreadTicks thread_timestamp;  // Null when the thread's processor time is not known.
  uint32_t flags = 0;
};

// One recorded event.
class TraceEvent {
 public:
  static constexpr char kOverheadName[] = "TraceEvent";
  static constexpr TimeDelta kNotCompleted = TimeDelta::FromMicroseconds(-1);

  struct Argument {
    const char* name = nullptr;  // Null in an unused slot.
    uint8_t type = kValueTypeUint;
    uint64_t value = 0;
    std::shared_ptr<ConvertableToTraceFormat> convertable;
  };

  // Arguments after the second are dropped.
  void Initialize(const TraceEventFacts& facts, const TraceArguments& arguments);
  // Shares the other's copied texts and convertables. Its bind id and thread duration stay behind.
  void TakeCopyOf(const TraceEvent& other);
  // Lets go of what the event holds.
  void Reset() { *this = TraceEvent(); }

  void SetEndTimes(TimeTicks now, ThreadTicks thread_now);

  const TraceEventFacts& facts() const { return facts_; }
  const std::array<Argument, 2>& arguments() const { return arguments_; }
  TimeDelta duration() const { return duration_; }
  TimeDelta thread_duration() const { return thread_duration_; }

  // name[category], {argument:value, argument:value}
  void AppendReadable(std::string* out) const;
  void EstimateMemory(TraceEventMemoryOverhead* overhead) const;

 private:
  void CopyTexts();

  TraceEventFacts facts_;
  TimeDelta duration_ = kNotCompleted;
  TimeDelta thread_duration_;
  std::array<Argument, 2> arguments_;
  std::shared_ptr<RefCountedString> copy_storage_;
};

}  // namespace base::trace_event
