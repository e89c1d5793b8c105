// The way of an event through the trace log.

#include <utility>

#include "base/logging.h"
#include "base/threading/platform_thread.h"
#include "base/trace_event/etw_export.h"
#include "base/trace_event/heap_profiler.h"
#include "base/trace_event/thread_local_event_buffer.h"
#include "base/trace_event/trace_log.h"

namespace base::trace_event {
namespace {

thread_local bool t_inside_trace_call = false;

// Keeps the hooks that tracing itself runs into from coming back in.
class TraceCallScope {
 public:
  // Restoring the earlier value, rather than clearing the flag, keeps the outer call marked when a
  // nested scope ends: the outer one saw false, the nested one sees true and puts true back.
  TraceCallScope() : is_nested_(std::exchange(t_inside_trace_call, true)) {}
  ~TraceCallScope() { t_inside_trace_call = is_nested_; }

  bool is_nested() const { return is_nested_; }

 private:
  const bool is_nested_;
};

// For those who are told of a complete event's beginning and end separately.
char SplitPhase(char phase) { return phase == kPhaseComplete ? kPhaseBegin : phase; }

// A complete event pushes its frame when it is added and pops it when UpdateTraceEventDuration
// passes kPhaseEnd. Other phases leave the stack alone.
void UpdatePseudoStack(char phase, const char* name) {
  if (!AllocationContextTracker::capture_enabled()) return;
  if (SplitPhase(phase) == kPhaseBegin) AllocationContextTracker::PushPseudoStackFrame(name);
  if (phase == kPhaseEnd) AllocationContextTracker::PopPseudoStackFrame();
}

void Echo(const std::string& line) {
  if (!line.empty()) LOG(ERROR) << line;
}

}  // namespace

TraceEventHandle TraceLog::AddTraceEventWithThreadIdAndTimestamp(
    char phase, const CategoryFlags* category, const char* name, uint64_t id, uint64_t bind_id,
    int thread_id, TimeTicks timestamp, const TraceArguments& arguments, uint32_t flags) {
  // Read once, so that the choice of receivers stays the same throughout the call even if the
  // flags change meanwhile.
  const uint8_t enabled = category->load(std::memory_order_relaxed);
  if (enabled == 0) return {};
  const TraceCallScope scope;
  if (scope.is_nested()) return {};

  if (flags & kFlagMangleId) {
    // The bind id is mixed as well when the event takes part in a flow, so that both ends of a
    // flow in one process still match.
    id = MixEventId(id);
    if (flags & (kFlagFlowIn | kFlagFlowOut)) bind_id = MixEventId(bind_id);
  }
  const TraceEventFacts facts = {phase,     category,           name, id, bind_id, thread_id,
                                 timestamp, ThreadTicks::Now(), flags};
  // Must come before Record, which looks for the thread's own buffer.
  EnsureThreadEventBuffer();
  // The caller may report an event for another thread, whose name cannot be noted from here.
  if (std::cmp_equal(thread_id, PlatformThread::CurrentId())) threads_.NoteCurrentThread();

  TraceEventHandle handle;
  if (enabled & kEnabledForEtwExport) EtwExport::AddEvent(phase, name, arguments);
  if (enabled & (kEnabledForRecording | kEnabledForMonitoring)) handle = Record(facts, arguments);
  if (enabled & kEnabledForEventCallback) RunEventCallback(facts, arguments);
  UpdatePseudoStack(phase, name);
  return handle;
}

void TraceLog::UpdateTraceEventDuration(const CategoryFlags* category, const char* name,
                                        TraceEventHandle handle) {
  const uint8_t enabled = category->load(std::memory_order_relaxed);
  if (enabled == 0) return;
  const TraceCallScope scope;
  if (scope.is_nested()) return;

  // The times are taken before the reporting below, which therefore does not count towards the
  // event's duration.
  const TraceEventFacts end = {.phase = kPhaseEnd,
                               .category = category,
                               .name = name,
                               .thread_id = static_cast<int>(PlatformThread::CurrentId()),
                               .timestamp = TimeTicks::Now(),
                               .thread_timestamp = ThreadTicks::Now()};
  if (enabled & kEnabledForEtwExport) EtwExport::EchoEndEvent(name);
  if (enabled & kEnabledForRecording) Complete(handle, end);
  UpdatePseudoStack(kPhaseEnd, name);
  if (enabled & kEnabledForEventCallback) RunEventCallback(end, {});
}

void TraceLog::EnsureThreadEventBuffer() { ThreadLocalEventBuffer::EnsureCurrent(this); }

// Needs the lock, since threads without a chunk of their own share this one. Callers must expect
// null. The handle may be null too, as for metadata, which nobody completes later.
TraceEvent* TraceLog::AddToSharedChunk(TraceEventHandle* handle) {
  if (!shared_chunk_.HasRoom()) shared_chunk_.Exchange(buffer_.get());
  return shared_chunk_.AddEvent(handle);
}

// A thread whose own chunk has room writes without the log's lock. The lock is taken when there is
// no such chunk or when it must be exchanged, which involves the common buffer.
TraceEventHandle TraceLog::Record(const TraceEventFacts& facts, const TraceArguments& arguments) {
  ThreadLocalEventBuffer* const local = ThreadLocalEventBuffer::current();
  std::unique_lock lock(lock_, std::defer_lock);
  if (!local || !local->chunk().HasRoom()) {
    lock.lock();
    if (local) local->ExchangeChunk();
  }

  TraceEventHandle handle;
  TraceEvent* const event = local ? local->chunk().AddEvent(&handle) : AddToSharedChunk(&handle);
  if (event) event->Initialize(facts, arguments);
  // Built before the lock is released, because an event in the shared chunk is open to other
  // threads afterwards.
  const std::string line = ConsoleLine(facts, event);

  // Fullness is checked just on the locked path, the one that can draw a new chunk from the
  // buffer. SwitchOff takes the lock itself, so it must be released first.
  if (lock) {
    const bool is_full = buffer_->IsFull();
    lock.unlock();
    if (is_full) SwitchOff();
  }
  Echo(line);
  return handle;
}

// Looks where the event most likely still is: the thread's own chunk, which needs no lock, then
// the shared chunk, then the buffer, to which a filled chunk has gone back. If the event is
// nowhere, no times are set, but the console still gets its line for the end.
void TraceLog::Complete(TraceEventHandle handle, const TraceEventFacts& end) {
  ThreadLocalEventBuffer* const local = ThreadLocalEventBuffer::current();
  TraceEvent* event = local ? local->chunk().EventByHandle(handle) : nullptr;
  std::unique_lock lock(lock_, std::defer_lock);
  if (!event) {
    lock.lock();
    event = shared_chunk_.EventByHandle(handle);
    if (!event) event = buffer_->EventByHandle(handle);
  }
  if (event) event->SetEndTimes(end.timestamp, end.thread_timestamp);
  const std::string line = ConsoleLine(end, event);
  if (lock) lock.unlock();
  Echo(line);
}

std::string TraceLog::ConsoleLine(const TraceEventFacts& facts, const TraceEvent* event) {
  if (!(options_ & kEchoToConsole)) return "";
  return threads_.ConsoleLine(SplitPhase(facts.phase), facts.timestamp, event);
}

void TraceLog::RunEventCallback(const TraceEventFacts& facts,
                                const TraceArguments& arguments) const {
  // Loaded once, because another thread may clear the pointer between the test and the call.
  const EventCallback callback = event_callback_;
  if (!callback) return;
  TraceEventFacts told = facts;
  told.phase = SplitPhase(facts.phase);
  callback(told, arguments);
}

}  // namespace base::trace_event
