#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "base/synchronization/lock.h"
#include "base/time/time.h"
#include "base/trace_event/memory_dump_provider.h"
#include "base/trace_event/trace_buffer.h"
#include "base/trace_event/trace_config.h"
#include "base/trace_event/trace_types.h"
#include "base/trace_event/traced_threads.h"

namespace base::trace_event {

// The process-wide collector of trace events. Any thread; never destroyed.
//
// The library never starts a trace, so every category's flags stay 0 and the hooks (see
// trace_event.h) end at their test of those.
class TraceLog final : public MemoryDumpProvider {
 public:
  enum class Mode : uint32_t { kDisabled = 0, kRecording = 1, kMonitoring = 2 };

  // Options, which choose the buffer.
  static constexpr uint32_t kRecordUntilFull = 0x1;
  static constexpr uint32_t kRecordContinuously = 0x2;
  static constexpr uint32_t kSmallRingForMonitoring = 0x4;
  static constexpr uint32_t kEchoToConsole = 0x8;
  static constexpr uint32_t kRecordAsMuchAsPossible = 0x10;

  // Gets a complete event as a beginning and an end.
  using EventCallback = void (*)(const TraceEventFacts& facts, const TraceArguments& arguments);

  // How a viewer should name and order the process and its threads. Zero and empty say nothing.
  struct Presentation {
    std::string process_name;
    std::vector<std::string> process_labels;
    int process_sort_index = 0;
    std::map<int, int> thread_sort_indexes;
  };

  struct Setup {
    Mode mode = Mode::kRecording;
    uint32_t options = kRecordUntilFull;
    TraceConfig config;
    EventCallback event_callback = nullptr;
    TraceConfig event_callback_config;
    Presentation presentation;
  };

  // Told without the log's lock held.
  class EnabledStateObserver {
   public:
    virtual ~EnabledStateObserver() = default;
    virtual void OnTraceLogEnabled() = 0;
    virtual void OnTraceLogDisabled() = 0;
  };

  static TraceLog* GetInstance();

  // Never null, and valid for the life of the process.
  static const CategoryFlags* GetCategoryGroupEnabled(const char* category_group);
  static const char* CategoryGroupNameOf(const CategoryFlags* category);

  TraceLog();

  int process_id() const { return process_id_; }
  // Makes an id differ from the same id in another process. Mixing twice undoes it.
  uint64_t MixEventId(uint64_t id) const { return id ^ process_id_hash_; }
  TraceConfig CurrentConfig() const;

  // An event that the tracing code itself causes is dropped.
  TraceEventHandle AddTraceEventWithThreadIdAndTimestamp(
      char phase, const CategoryFlags* category, const char* name, uint64_t id, uint64_t bind_id,
      int thread_id, TimeTicks timestamp, const TraceArguments& arguments, uint32_t flags);

  // Ends a complete event, on the thread that began it.
  void UpdateTraceEventDuration(const CategoryFlags* category, const char* name,
                                TraceEventHandle handle);

  // The event is written at the end of the trace.
  void AppendMetadataEvent(const char* name, const TraceArguments& arguments, uint32_t flags);

  // Gives the calling thread a chunk of its own to fill, if it has a message loop.
  void EnsureThreadEventBuffer();

  void DropStateObserver(EnabledStateObserver* observer);

  bool DumpMemoryInto(const MemoryDumpArgs& args, ProcessMemoryDump* dump) override;

  void AddStateObserverForTesting(EnabledStateObserver* observer);
  // Begins a trace in a new buffer.
  void StartForTesting(Setup setup);
  // Ends the trace and hands over its buffer, which lacks the unfinished chunks of other threads
  // whose loops still exist.
  std::unique_ptr<TraceBuffer> FinishForTesting();

 private:
  class ThreadLocalEventBuffer;

  // These are called with `lock_` held.
  uint8_t FlagsFor(const char* category_group) const;
  void RecomputeCategoryFlags();
  std::unique_ptr<TraceBuffer> ReplaceBuffer();
  TraceEvent* AddToSharedChunk(TraceEventHandle* handle);
  void EmitMetadata();
  void EmitMetadataEvent(int thread_id, const char* name, const char* argument_name, uint8_t type,
                         uint64_t value);

  // These take it if they need it.
  TraceEventHandle Record(const TraceEventFacts& facts, const TraceArguments& arguments);
  void Complete(TraceEventHandle handle, const TraceEventFacts& end);
  void SwitchOff();

  std::string ConsoleLine(const TraceEventFacts& facts, const TraceEvent* event);
  void RunEventCallback(const TraceEventFacts& facts, const TraceArguments& arguments) const;

  const int process_id_;
  const uint64_t process_id_hash_;
  TracedThreads threads_;

  // Written under the lock and read without it.
  std::atomic<uint32_t> options_{kRecordUntilFull};
  std::atomic<EventCallback> event_callback_{nullptr};
  // Counts the buffers, so that a chunk never returns to one that did not lend it.
  std::atomic<uint32_t> generation_{0};

  mutable Lock lock_;
  Mode mode_ = Mode::kDisabled;
  TraceConfig config_;
  TraceConfig event_callback_config_;
  Presentation presentation_;
  std::unique_ptr<TraceBuffer> buffer_;
  BorrowedChunk shared_chunk_;  // For the threads that have none of their own.
  std::vector<TraceEvent> metadata_events_;
  TimeTicks buffer_limit_reached_at_;
  std::vector<EnabledStateObserver*> observers_;
  bool notifying_observers_ = false;
};

}  // namespace base::trace_event
