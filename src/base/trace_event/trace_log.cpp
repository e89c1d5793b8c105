// The trace log's categories, the beginning and end of a trace, and its metadata.

#include "base/trace_event/trace_log.h"

#include <algorithm>
#include <utility>

#include "base/no_destructor.h"
#include "base/process/process.h"
#include "base/strings/string_util.h"
#include "base/sys_info.h"
#include "base/threading/platform_thread.h"
#include "base/trace_event/category_table.h"
#include "base/trace_event/etw_export.h"
#include "base/trace_event/memory_dump_manager.h"
#include "base/trace_event/thread_local_event_buffer.h"

namespace base::trace_event {
namespace {

// These are the 64-bit FNV-1a offset basis and prime. The constructor runs one xor-and-multiply
// round over the whole process id rather than a round per byte.
constexpr uint64_t kFnvOffsetBasis = 0xcbf29ce484222325;
constexpr uint64_t kFnvPrime = 0x100000001b3;

// In chunks.
constexpr size_t kRingSize = 1000;
constexpr size_t kMonitoringRingSize = 468;
constexpr size_t kEchoRingSize = 256;
constexpr size_t kVectorSize = 4000;
// A TraceEventHandle keeps the chunk index in 26 bits, so a buffer size may not pass 67,108,864.
constexpr size_t kLargeVectorSize = 8000000;

// The first matching option wins: continuous recording combined with console echo gives the ring
// of 1000 chunks, not the one of 256. The small monitoring ring also needs the monitoring mode.
// kRecordUntilFull is not tested, because the ordinary vector is what remains when nothing else
// matches.
std::unique_ptr<TraceBuffer> CreateBuffer(TraceLog::Mode mode, uint32_t options) {
  if (options & TraceLog::kRecordContinuously) return TraceBuffer::CreateRing(kRingSize);
  if ((options & TraceLog::kSmallRingForMonitoring) && mode == TraceLog::Mode::kMonitoring) {
    return TraceBuffer::CreateRing(kMonitoringRingSize);
  }
  if (options & TraceLog::kEchoToConsole) return TraceBuffer::CreateRing(kEchoRingSize);
  return TraceBuffer::CreateVector(options & TraceLog::kRecordAsMuchAsPossible ? kLargeVectorSize
                                                                               : kVectorSize);
}

TraceEventFacts MetadataFacts(int thread_id, const char* name, uint32_t flags) {
  return {.phase = kPhaseMetadata,
          .category = CategoryTable::GetInstance()->metadata_category(),
          .name = name,
          .thread_id = thread_id,
          .flags = flags};
}

}  // namespace

TraceLog* TraceLog::GetInstance() {
  static NoDestructor<TraceLog> log;
  return log.get();
}

// A known group is found without taking the log's lock. A new one is added under it, because
// FlagsFor reads the mode and the filters, and because RecomputeCategoryFlags holds the same lock:
// a group cannot slip into the table with flags from before a change that has already gone through
// the table.
const CategoryFlags* TraceLog::GetCategoryGroupEnabled(const char* category_group) {
  const TraceLog* const log = GetInstance();
  CategoryTable* const table = CategoryTable::GetInstance();
  if (const CategoryFlags* const known = table->Find(category_group)) return known;
  AutoLock lock(log->lock_);
  return table->FindOrAdd(category_group,
                          [log](const char* group) { return log->FlagsFor(group); });
}

const char* TraceLog::CategoryGroupNameOf(const CategoryFlags* category) {
  return CategoryTable::GetInstance()->NameOf(category);
}

// The hash is computed from process_id_, which must therefore stay declared before it. Making a
// buffer here means that buffer_ is set before a trace has ever begun.
TraceLog::TraceLog()
    : process_id_(static_cast<int>(GetCurrentProcId())),
      process_id_hash_((static_cast<uint64_t>(process_id_) ^ kFnvOffsetBasis) * kFnvPrime),
      buffer_(CreateBuffer(Mode::kDisabled, kRecordUntilFull)) {
  MemoryDumpManager::GetInstance()->AddProvider(this, "TraceLog", nullptr);
}

TraceConfig TraceLog::CurrentConfig() const {
  AutoLock lock(lock_);
  return config_;
}

// The event waits in metadata_events_, even while no trace runs, until SwitchOff next ends one.
// Without kFlagCopy, the name and the uncopied texts must stay valid until then and as long as the
// buffer is read.
void TraceLog::AppendMetadataEvent(const char* name, const TraceArguments& arguments,
                                   uint32_t flags) {
  AutoLock lock(lock_);
  metadata_events_.emplace_back().Initialize(MetadataFacts(0, name, flags), arguments);
}

void TraceLog::DropStateObserver(EnabledStateObserver* observer) {
  AutoLock lock(lock_);
  const auto found = std::ranges::find(observers_, observer);
  if (found != observers_.end()) observers_.erase(found);
}

bool TraceLog::DumpMemoryInto(const MemoryDumpArgs& /*args*/, ProcessMemoryDump* dump) {
  TraceEventMemoryOverhead overhead;
  overhead.Add("TraceLog", sizeof *this);
  {
    // Held just for reading the buffer and the list; the totals are local, so they are written out
    // after its release.
    AutoLock lock(lock_);
    buffer_->EstimateMemory(&overhead);
    for (const TraceEvent& event : metadata_events_) event.EstimateMemory(&overhead);
  }
  overhead.AddOwnSize();
  overhead.WriteInto("tracing/main_trace_log", dump);
  return true;
}

void TraceLog::AddStateObserverForTesting(EnabledStateObserver* observer) {
  AutoLock lock(lock_);
  observers_.push_back(observer);
}

// The mode and options must be set before ReplaceBuffer, which chooses the new buffer by them, and
// the filters before the flags are recomputed. The flags come last, so that hooks are switched on
// when the new buffer is already in place.
void TraceLog::StartForTesting(Setup setup) {
  std::unique_lock lock(lock_);
  mode_ = setup.mode;
  options_ = setup.options;
  config_ = std::move(setup.config);
  event_callback_ = setup.event_callback;
  event_callback_config_ = std::move(setup.event_callback_config);
  presentation_ = std::move(setup.presentation);
  ReplaceBuffer();
  RecomputeCategoryFlags();

  // Calling from a copy, with the lock released, lets an observer call back into the log or change
  // the list.
  const auto observers = observers_;
  lock.unlock();
  for (EnabledStateObserver* observer : observers) observer->OnTraceLogEnabled();
}

// SwitchOff does nothing if a full buffer has already ended the trace. The calling thread's own
// chunk is given up before the buffer is taken out, so that its events are in the result.
std::unique_ptr<TraceBuffer> TraceLog::FinishForTesting() {
  SwitchOff();
  ThreadLocalEventBuffer::DestroyCurrent();
  AutoLock lock(lock_);
  options_ = kRecordUntilFull;
  event_callback_ = nullptr;
  // The event callback works without a trace, so its bit outlives SwitchOff and is cleared here.
  RecomputeCategoryFlags();
  return ReplaceBuffer();
}

// The three sources are independent: a group that a recording and the event callback both accept
// gets 0x1 | 0x4 = 0x5, and the callback's bit does not depend on the mode.
uint8_t TraceLog::FlagsFor(const char* category_group) const {
  uint8_t flags = 0;
  if (mode_ != Mode::kDisabled && config_.AcceptsCategoryGroup(category_group)) {
    flags = mode_ == Mode::kRecording ? kEnabledForRecording : kEnabledForMonitoring;
  }
  if (event_callback_ && event_callback_config_.AcceptsCategoryGroup(category_group)) {
    flags |= kEnabledForEventCallback;
  }
  if (EtwExport::AcceptsCategoryGroup(category_group)) flags |= kEnabledForEtwExport;
  return flags;
}

void TraceLog::RecomputeCategoryFlags() {
  CategoryTable::GetInstance()->RecomputeFlags(
      [this](const char* group) { return FlagsFor(group); });
}

// The shared chunk goes back first, while the buffer that lent it is still in place. Raising the
// generation marks the chunks that threads still hold as belonging to an earlier buffer. The
// caller gets the old buffer.
std::unique_ptr<TraceBuffer> TraceLog::ReplaceBuffer() {
  shared_chunk_.ReturnTo(buffer_.get());
  buffer_limit_reached_at_ = TimeTicks();
  ++generation_;
  return std::exchange(buffer_, CreateBuffer(mode_, options_));
}

void TraceLog::SwitchOff() {
  std::unique_lock lock(lock_);
  if (mode_ == Mode::kDisabled || notifying_observers_) return;
  // Tested before EmitMetadata, which itself uses up room and reports this time.
  if (buffer_->IsFull()) buffer_limit_reached_at_ = TimeTicks::Now();
  mode_ = Mode::kDisabled;
  config_.Clear();
  RecomputeCategoryFlags();
  EmitMetadata();

  const auto observers = observers_;
  // Makes a SwitchOff that an observer causes return at once, even if a new trace has begun
  // meanwhile.
  notifying_observers_ = true;
  lock.unlock();
  for (EnabledStateObserver* observer : observers) observer->OnTraceLogDisabled();
  lock.lock();
  notifying_observers_ = false;
}

// Writes straight to the shared chunk, so it works although the categories are already switched
// off. Zero sort indexes and empty texts are left out. Events that get no slot are dropped.
void TraceLog::EmitMetadata() {
  const auto emit_number = [this](int thread, const char* name, const char* key, int64_t number) {
    EmitMetadataEvent(thread, name, key, kValueTypeInt, static_cast<uint64_t>(number));
  };
  const auto emit_sort_index = [&](int thread, const char* name, int index) {
    if (index != 0) emit_number(thread, name, "sort_index", index);
  };
  const auto emit_text = [this](int thread, const char* name, const char* key,
                                const std::string& text) {
    if (text.empty()) return;
    EmitMetadataEvent(thread, name, key, kValueTypeCopyString,
                      reinterpret_cast<uintptr_t>(text.c_str()));
  };

  // The exchange empties the list, so a stored event goes into one trace and is not repeated in
  // the next.
  for (const TraceEvent& stored : std::exchange(metadata_events_, {})) {
    if (TraceEvent* const event = AddToSharedChunk(nullptr)) event->TakeCopyOf(stored);
  }
  const auto current = static_cast<int>(PlatformThread::CurrentId());
  emit_number(0, "num_cpus", "number", SysInfo::NumberOfProcessors());
  emit_sort_index(current, "process_sort_index", presentation_.process_sort_index);
  emit_text(current, "process_name", "name", presentation_.process_name);
  emit_text(current, "process_labels", "labels", JoinString(presentation_.process_labels, ","));
  for (const auto& [thread, index] : presentation_.thread_sort_indexes) {
    emit_sort_index(thread, "thread_sort_index", index);
  }
  for (const auto& [thread, name] : threads_.names()) {
    emit_text(thread, "thread_name", "name", name);
  }
  if (!buffer_limit_reached_at_.is_null()) {
    emit_number(current, "trace_buffer_overflowed", "overflowed_at_ts",
                buffer_limit_reached_at_.ToInternalValue());
  }
}

// The argument arrays are this method's own parameters and last no longer than the call. With
// flags of 0 the event keeps the bare name pointers, so callers pass literals; other text goes in
// as kValueTypeCopyString.
void TraceLog::EmitMetadataEvent(int thread_id, const char* name, const char* argument_name,
                                 uint8_t type, uint64_t value) {
  if (TraceEvent* const event = AddToSharedChunk(nullptr)) {
    event->Initialize(MetadataFacts(thread_id, name, 0), {1, &argument_name, &type, &value});
  }
}

}  // namespace base::trace_event
