/*
 * Adds a complete event when a traced scope begins, and has its duration filled in through the
 * handle when the scope ends.
 */
#include "base/trace_event/trace_event.h"

#include "base/threading/platform_thread.h"

namespace base::trace_event {

void ScopedTracer::Begin(const char* name, uint64_t bind_id, uint32_t flags, TraceArgument first,
                         TraceArgument second) {
  const char* const names[] = {first.name, second.name};
  const uint8_t types[] = {first.type, second.type};
  const uint64_t values[] = {first.value, second.value};
  const int count = (first.name ? 1 : 0) + (second.name ? 1 : 0);
  // The destructor calls End only if this is set, so a scope that skipped Begin ends without
  // touching the log.
  name_ = name;
  handle_ = TraceLog::GetInstance()->AddTraceEventWithThreadIdAndTimestamp(
      kPhaseComplete, category_, name, /*id=*/0, bind_id,
      static_cast<int>(PlatformThread::CurrentId()), TimeTicks::Now(),
      {count, names, types, values}, flags);
}

void ScopedTracer::End() {
  if (category_->load(std::memory_order_relaxed) == 0) return;
  TraceLog::GetInstance()->UpdateTraceEventDuration(category_, name_, handle_);
}

}  // namespace base::trace_event
