#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <set>
#include <vector>

#include "base/callback.h"
#include "base/synchronization/lock.h"
#include "base/threading/thread.h"
#include "base/timer/timer.h"
#include "base/trace_event/heap_profiler.h"
#include "base/trace_event/memory_dump_provider.h"
#include "base/trace_event/trace_log.h"

namespace base::trace_event {

enum class MemoryDumpType : uint32_t { kPeriodicInterval = 2 };

struct MemoryDumpRequest {
  uint64_t guid;
  MemoryDumpType type;
  MemoryDumpLevelOfDetail level_of_detail;
};

using MemoryDumpCallback = Callback<void(uint64_t guid, bool success)>;

// Carries out the dumps that the manager asks for.
class MemoryDumpDelegate {
 public:
  virtual void RequestGlobalDump(const MemoryDumpRequest& request, MemoryDumpCallback done) = 0;

 protected:
  virtual ~MemoryDumpDelegate() = default;
};

struct MemoryDumpProviderInfo {
  // Groups the providers by task runner, those without one last.
  bool operator<(const MemoryDumpProviderInfo& other) const;

  MemoryDumpProvider* provider;
  const char* name;
  std::shared_ptr<SingleThreadTaskRunner> task_runner;  // Null: any thread.
};

// The process's list of memory-dump providers, and the source of dump requests while memory is
// traced. The library neither gives it a delegate nor lets it observe the trace log, so there it
// only keeps the list. Any thread; never destroyed.
class MemoryDumpManager final : public TraceLog::EnabledStateObserver {
 public:
  static constexpr char kTraceCategory[] = "disabled-by-default-memory-dump";

  static MemoryDumpManager* GetInstance();

  MemoryDumpManager();

  // `name` is not copied. Adding a provider again with the same runner changes nothing.
  void AddProvider(MemoryDumpProvider* provider, const char* name,
                   std::shared_ptr<SingleThreadTaskRunner> task_runner);
  void RemoveProvider(MemoryDumpProvider* provider);

  // `callback` may be null. It gets (0, false) at once unless memory is traced and there is a
  // delegate.
  void RequestDump(MemoryDumpType type, MemoryDumpLevelOfDetail level_of_detail,
                   MemoryDumpCallback callback);

  void OnTraceLogEnabled() override;
  void OnTraceLogDisabled() override;

  // A coordinator asks for the periodic dumps of the trace's configuration.
  void SetDelegateForTesting(MemoryDumpDelegate* delegate, bool is_coordinator);
  std::vector<MemoryDumpProviderInfo> ProvidersForTesting() const;

 private:
  // What the dumps of one trace share. Null without heap profiling.
  struct DumpState {
    std::shared_ptr<StackFrameDeduplicator> stack_frames;
    std::shared_ptr<TypeNameDeduplicator> type_names;
  };

  DumpState MakeDumpState() const;
  void StartPeriodicDumps();
  void RequestPeriodicDump();

  const bool heap_profiling_enabled_;
  std::atomic<bool> memory_tracing_enabled_{false};
  std::atomic<uint32_t> next_guid_{1};  // 0 stands for a refusal.
  RepeatingTimer periodic_timer_;

  // Hooks take this lock while they hold a task queue's, so nothing is posted under it.
  mutable Lock lock_;
  std::set<MemoryDumpProviderInfo> providers_;
  MemoryDumpDelegate* delegate_ = nullptr;
  bool is_coordinator_ = false;
  DumpState dump_state_;
  std::unique_ptr<Thread> dump_thread_;
  // Every so many periodic dumps, one is detailed; never when 0.
  uint32_t heavy_dump_rate_ = 0;
  uint32_t periodic_dump_count_ = 0;
};

}  // namespace base::trace_event
