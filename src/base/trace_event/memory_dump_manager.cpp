/*
 * Keeps the set of memory-dump providers and turns requests, made directly or by a periodic timer,
 * into calls to a delegate. Enabling the trace prepares the shared tables and a dump thread, then
 * opens the gate for requests; disabling closes the gate first and takes the rest down after it.
 * The lock guards the provider set, the delegate and the state of the current trace, and it is
 * released before providers, the delegate or the timer are called.
 */
#include "base/trace_event/memory_dump_manager.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "base/command_line.h"
#include "base/logging.h"
#include "base/no_destructor.h"

namespace base::trace_event {
namespace {

// Without a command line every switch counts as absent.
bool HasSwitch(const char* name) {
  const CommandLine* const command_line = CommandLine::ForCurrentProcess();
  return command_line && command_line->HasSwitch(name);
}

const CategoryFlags* DumpCategory() {
  return TraceLog::GetCategoryGroupEnabled(MemoryDumpManager::kTraceCategory);
}

// Begin and end of a dump carry the same guid, which ties the two events together in the trace.
void TraceGlobalDump(char phase, uint64_t guid, const TraceArguments& arguments) {
  const CategoryFlags* const category = DumpCategory();
  if (!IsEnabledForHooks(category)) return;
  TraceLog::GetInstance()->AddTraceEventWithThreadIdAndTimestamp(
      phase, category, "GlobalMemoryDump", guid, /*bind_id=*/0,
      static_cast<int>(PlatformThread::CurrentId()), TimeTicks::Now(), arguments,
      kFlagHasId | kFlagMangleId);
}

void AttachToTrace(const char* name, const std::shared_ptr<ConvertableToTraceFormat>& table) {
  TraceLog::GetInstance()->AppendMetadataEvent(
      name, {.count = 1, .names = &name, .types = &kValueTypeConvertable, .convertables = &table},
      /*flags=*/0);
}

}  // namespace

// Both comparisons are reversed, so a null runner, the smallest pointer, sorts to the end.
bool MemoryDumpProviderInfo::operator<(const MemoryDumpProviderInfo& other) const {
  if (task_runner != other.task_runner) return task_runner > other.task_runner;
  return std::greater<>()(provider, other.provider);
}

MemoryDumpManager* MemoryDumpManager::GetInstance() {
  static NoDestructor<MemoryDumpManager> manager;
  return manager.get();
}

MemoryDumpManager::MemoryDumpManager()
    : heap_profiling_enabled_(HasSwitch("enable-heap-profiling")) {
  if (heap_profiling_enabled_) AllocationContextTracker::SetCaptureEnabled(true);
}

void MemoryDumpManager::AddProvider(MemoryDumpProvider* provider, const char* name,
                                    std::shared_ptr<SingleThreadTaskRunner> task_runner) {
  {
    AutoLock lock(lock_);
    // A duplicate pair of provider and runner ends here, so the provider is not notified a second
    // time.
    if (!providers_.insert({provider, name, std::move(task_runner)}).second) return;
  }
  if (heap_profiling_enabled_) provider->OnHeapProfilingSwitched(true);
}

void MemoryDumpManager::RemoveProvider(MemoryDumpProvider* provider) {
  AutoLock lock(lock_);
  // The set is ordered by runner first, so finding a provider by its address alone takes a linear
  // search. One entry is removed per call.
  const auto found = std::ranges::find(providers_, provider, &MemoryDumpProviderInfo::provider);
  if (found != providers_.end()) providers_.erase(found);
}

void MemoryDumpManager::RequestDump(MemoryDumpType type, MemoryDumpLevelOfDetail level_of_detail,
                                    MemoryDumpCallback callback) {
  std::unique_lock lock(lock_);
  // Copied under the lock and called without it, so a delegate may call back into the manager. The
  // manager does not own it, so it must outlive any request in progress.
  MemoryDumpDelegate* const delegate = delegate_;
  lock.unlock();
  if (!memory_tracing_enabled_ || !delegate) {
    if (callback) callback.Run(0, false);
    return;
  }

  const MemoryDumpRequest request = {TraceLog::GetInstance()->MixEventId(next_guid_++), type,
                                     level_of_detail};
  TraceGlobalDump(kPhaseNestableAsyncBegin, request.guid, {});
  delegate->RequestGlobalDump(
      request, [callback = std::move(callback)](uint64_t guid, bool success) mutable {
        const char* const name = "success";
        const uint64_t value = success;
        TraceGlobalDump(kPhaseNestableAsyncEnd, guid, {1, &name, &kValueTypeBool, &value});
        // Emptying the callback before running it means that it runs once at most, even if the
        // delegate reports the same dump again.
        if (callback) std::exchange(callback, nullptr).Run(guid, success);
      });
}

void MemoryDumpManager::OnTraceLogEnabled() {
  // A trace that leaves out the memory-dump category starts no thread and leaves requests refused.
  if (!IsEnabledForHooks(DumpCategory())) return;
  TraceLog::GetInstance()->EnsureThreadEventBuffer();

  auto thread = std::make_unique<Thread>("MemoryDump");
  if (!thread->Start()) {
    LOG(ERROR) << "Failed to start the memory-dump thread for tracing";
    return;
  }

  std::unique_lock lock(lock_);
  dump_state_ = MakeDumpState();
  dump_thread_.swap(thread);  // An earlier one is stopped once the lock is let go.
  // Raised only after the state and the thread are in place. If the thread fails to start, this is
  // not reached.
  memory_tracing_enabled_ = true;
  const bool is_coordinator = is_coordinator_;
  lock.unlock();
  if (is_coordinator && !HasSwitch("enable-memory-benchmarking")) StartPeriodicDumps();
}

void MemoryDumpManager::OnTraceLogDisabled() {
  // Cleared first, so that new requests are turned away while the rest is taken down.
  memory_tracing_enabled_ = false;
  std::unique_lock lock(lock_);
  // Moved into a local so that the thread is stopped when the function returns, after the lock has
  // been released and the timer stopped.
  const std::unique_ptr<Thread> thread = std::move(dump_thread_);
  dump_state_ = {};
  lock.unlock();
  periodic_timer_.Stop();
}

void MemoryDumpManager::SetDelegateForTesting(MemoryDumpDelegate* delegate, bool is_coordinator) {
  AutoLock lock(lock_);
  delegate_ = delegate;
  is_coordinator_ = is_coordinator;
}

std::vector<MemoryDumpProviderInfo> MemoryDumpManager::ProvidersForTesting() const {
  AutoLock lock(lock_);
  return {providers_.begin(), providers_.end()};
}

// Both tables are attached to the trace while still empty. The trace shares ownership, so entries
// added later appear when it is written.
MemoryDumpManager::DumpState MemoryDumpManager::MakeDumpState() const {
  if (!heap_profiling_enabled_) return {};
  DumpState state = {std::make_shared<StackFrameDeduplicator>(),
                     std::make_shared<TypeNameDeduplicator>()};
  AttachToTrace("stackFrames", state.stack_frames);
  AttachToTrace("typeNames", state.type_names);
  return state;
}

void MemoryDumpManager::StartPeriodicDumps() {
  const TraceConfig config = TraceLog::GetInstance()->CurrentConfig();
  if (config.memory_dump_triggers().empty()) return;
  uint32_t shortest_ms = std::numeric_limits<uint32_t>::max();
  uint32_t detailed_ms = 0;
  for (const auto& [interval_ms, level_of_detail] : config.memory_dump_triggers()) {
    shortest_ms = std::min(shortest_ms, interval_ms);
    if (level_of_detail == MemoryDumpLevelOfDetail::kDetailed) detailed_ms = interval_ms;
  }
  {
    AutoLock lock(lock_);
    periodic_dump_count_ = 0;
    // With a light trigger at 250 ms and a detailed one at 2000 ms the timer runs every 250 ms and
    // the rate is 2000 / 250 = 8. Without a detailed trigger it is 0 / 250 = 0. Of several
    // detailed triggers the last one counts.
    heavy_dump_rate_ = detailed_ms / shortest_ms;
  }
  periodic_timer_.Start(
      FROM_HERE_WITH_EXPLICIT_FUNCTION("base::trace_event::MemoryDumpManager::OnTraceLogEnabled"),
      TimeDelta::FromMilliseconds(shortest_ms), [this] { RequestPeriodicDump(); });
}

void MemoryDumpManager::RequestPeriodicDump() {
  auto level_of_detail = MemoryDumpLevelOfDetail::kLight;
  // The lock covers only this if statement, because RequestDump takes it again. With a rate of 8
  // the count runs from 0 to 7, so the 1st, 9th and 17th dumps are detailed; with a rate of 1 it
  // stays 0 and all are.
  if (AutoLock lock(lock_); heavy_dump_rate_ != 0) {
    if (periodic_dump_count_ == 0) level_of_detail = MemoryDumpLevelOfDetail::kDetailed;
    periodic_dump_count_ = (periodic_dump_count_ + 1) % heavy_dump_rate_;
  }
  RequestDump(MemoryDumpType::kPeriodicInterval, level_of_detail, nullptr);
}

}  // namespace base::trace_event
