#pragma once

// Hooks that trace the rest of their scope as one complete event. While their category is off they
// cost one test, and their arguments are not evaluated. Include from .cpp files only.
//
//   TRACE_EVENT("toplevel", "Worker::Run", {"src_file", file}, {"src_func", function});

#include <cstdint>

#include "base/trace_event/trace_log.h"

namespace base::trace_event {

// A named value of an event. Texts must outlive the trace.
struct TraceArgument {
  TraceArgument() = default;
  TraceArgument(const char* name, const char* text)
      : name(name), type(kValueTypeString), value(reinterpret_cast<uintptr_t>(text)) {}
  TraceArgument(const char* name, int64_t number)
      : name(name), type(kValueTypeInt), value(static_cast<uint64_t>(number)) {}

  const char* name = nullptr;
  uint8_t type = 0;
  uint64_t value = 0;
};

// Completes, when destroyed, the event that Begin added.
class ScopedTracer {
 public:
  explicit ScopedTracer(const CategoryFlags* category) : category_(category) {}
  ~ScopedTracer() {
    if (name_) End();
  }
  ScopedTracer(const ScopedTracer&) = delete;
  ScopedTracer& operator=(const ScopedTracer&) = delete;

  bool enabled() const { return IsEnabledForHooks(category_); }

  void Begin(const char* name, uint64_t bind_id, uint32_t flags, TraceArgument first = {},
             TraceArgument second = {});

 private:
  void End();

  const CategoryFlags* const category_;
  const char* name_ = nullptr;
  TraceEventHandle handle_;
};

}  // namespace base::trace_event

// One to a scope. `bind_id` joins the events that have kFlagFlowOut and kFlagFlowIn in `flags`.
#define TRACE_EVENT_WITH_FLOW(category_group, name, bind_id, flags, ...)      \
  static const auto* const kiv_trace_category =                               \
      ::base::trace_event::TraceLog::GetCategoryGroupEnabled(category_group); \
  ::base::trace_event::ScopedTracer kiv_tracer(kiv_trace_category);           \
  if (kiv_tracer.enabled()) kiv_tracer.Begin(name, bind_id, flags __VA_OPT__(, ) __VA_ARGS__)

#define TRACE_EVENT(category_group, name, ...) \
  TRACE_EVENT_WITH_FLOW(category_group, name, 0, 0 __VA_OPT__(, ) __VA_ARGS__)
