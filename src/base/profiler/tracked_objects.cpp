#include "base/profiler/tracked_objects.h"

#include <algorithm>
#include <atomic>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include "base/command_line.h"
#include "base/logging.h"
#include "base/no_destructor.h"
#include "base/pending_task.h"
#include "base/strings/stringprintf.h"
#include "base/synchronization/lock.h"
#include "base/threading/thread_local_storage.h"
#include "base/wrapping_math.h"

namespace tracked_objects {
namespace {

using base::WrappingAdd;

constexpr int32_t kMaxCount = std::numeric_limits<int32_t>::max();
constexpr char kTimingSwitch[] = "profiler-timing";

enum class Timing { kUndecided, kOn, kOff };

std::atomic<bool> g_active{false};
std::atomic<Timing> g_timing{Timing::kUndecided};
std::atomic<TrackedTime (*)()> g_clock{&TrackedTime::Now};
constinit base::ThreadLocalStorage::Slot g_record_slot;

struct Records {
  ThreadData* Add(std::string thread_label, int worker_number) {
    return all.emplace_back(std::make_unique<ThreadData>(std::move(thread_label), worker_number))
        .get();
  }

  base::Lock lock;
  std::vector<std::unique_ptr<ThreadData>> all;
  // Those whose thread has ended.
  std::vector<ThreadData*> free_named;
  std::vector<ThreadData*> free_workers;
  int workers_made = 0;
};

Records& GetRecords() {
  static base::NoDestructor<Records> records;
  return *records;
}

ThreadData* TakeLast(std::vector<ThreadData*>& free_records) {
  if (free_records.empty()) return nullptr;
  ThreadData* const record = free_records.back();
  free_records.pop_back();
  return record;
}

// The question stays open for as long as there is no command line to ask.
bool IsTimingOn() {
  Timing timing = g_timing.load(std::memory_order_relaxed);
  if (timing == Timing::kUndecided) {
    const auto* const command_line = base::CommandLine::ForCurrentProcess();
    if (!command_line) return true;
    timing = command_line->GetSwitchValueASCII(kTimingSwitch) == "0" ? Timing::kOff : Timing::kOn;
    g_timing.store(timing, std::memory_order_relaxed);
  }
  return timing == Timing::kOn;
}

// The bits in which the addresses of such objects differ.
template <typename T>
uint32_t AddressBits(const T* object) {
  return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(object) / sizeof(T));
}

}  // namespace

void DeathTally::Record(int32_t wait_ms, int32_t run_ms, uint32_t random) {
  if (run_total < kMaxCount) ++run_total;
  if (sample_probability_count < kMaxCount) ++sample_probability_count;
  wait_total_ms = WrappingAdd(wait_total_ms, wait_ms);
  run_total_ms = WrappingAdd(run_total_ms, run_ms);
  wait_max_ms = std::max(wait_max_ms, wait_ms);
  run_max_ms = std::max(run_max_ms, run_ms);

  CHECK(sample_probability_count > 0);
  if (random % static_cast<uint32_t>(sample_probability_count) == 0) {
    wait_sample_ms = wait_ms;
    run_sample_ms = run_ms;
  }
}

TaskStopwatch::~TaskStopwatch() {
  if (record_ && record_->innermost_stopwatch_ == this) Stop();
}

void TaskStopwatch::Start() {
  started_at_ = ThreadData::Now();
  record_ = ThreadData::Get();
  if (record_) outer_stopwatch_ = std::exchange(record_->innermost_stopwatch_, this);
}

void TaskStopwatch::Stop() {
  const TrackedTime end = ThreadData::Now();
  if (!started_at_.is_null() && !end.is_null()) elapsed_ms_ = (end - started_at_).InMilliseconds();
  if (!record_) return;
  record_->innermost_stopwatch_ = outer_stopwatch_;
  if (TaskStopwatch* const outer = std::exchange(outer_stopwatch_, nullptr)) {
    outer->nested_ms_ = WrappingAdd(outer->nested_ms_, elapsed_ms_);
  }
}

ThreadData::ThreadData(std::string thread_label, int worker_number)
    : thread_label_(std::move(thread_label)),
      worker_number_(worker_number),
      sampling_seed_(AddressBits(this) ^
                     static_cast<uint32_t>((Now() - TrackedTime()).InMilliseconds())) {}

void ThreadData::Initialize() {
  if (g_active) return;
  base::AutoLock lock(GetRecords().lock);
  if (!g_record_slot.initialized()) g_record_slot.Initialize(&ReleaseAtThreadExit);
  g_active = true;
}

void ThreadData::InitializeThreadContext(const std::string& name) {
  Initialize();
  if (g_record_slot.Get()) return;
  Records& records = GetRecords();
  base::AutoLock lock(records.lock);
  ThreadData* const record = TakeLast(records.free_named);
  if (record) record->StartAfresh(name);
  g_record_slot.Set(record ? record : records.Add(name, /*worker_number=*/0));
}

ThreadData* ThreadData::Get() {
  if (!g_active) return nullptr;
  if (void* const own = g_record_slot.Get()) return static_cast<ThreadData*>(own);

  Records& records = GetRecords();
  base::AutoLock lock(records.lock);
  ThreadData* record = TakeLast(records.free_workers);
  if (!record) {
    const int thread_number = ++records.workers_made;
    record = records.Add(base::StringPrintf("WorkerThread-%d", thread_number), thread_number);
  }
  g_record_slot.Set(record);
  return record;
}

TrackedTime ThreadData::Now() {
  return IsTimingOn() && g_active ? g_clock.load(std::memory_order_relaxed)() : TrackedTime();
}

BirthTally* ThreadData::TallyABirthIfActive(const Location& location) {
  ThreadData* const record = Get();
  if (!record) return nullptr;
  BirthTally& tally = record->postings_.try_emplace(location, location, record).first->second;
  tally.posted_ = WrappingAdd(tally.posted_, 1);
  return &tally;
}

void ThreadData::TallyRunOnNamedThreadIfTracking(const base::PendingTask& task,
                                                 const TaskStopwatch& stopwatch) {
  TallyRunOnWorkerThreadIfTracking(task.birth_tally, task.EffectiveTimePosted(), stopwatch);
}

void ThreadData::TallyRunOnWorkerThreadIfTracking(const BirthTally* posting_tally,
                                                  TrackedTime posted_at,
                                                  const TaskStopwatch& stopwatch) {
  if (!posting_tally || !stopwatch.record_) return;
  const TrackedTime start = stopwatch.StartTime();
  const int32_t queue_duration = start.is_null() ? 0 : (start - posted_at).InMilliseconds();
  stopwatch.record_->TallyRun(posting_tally, queue_duration, stopwatch);
}

void ThreadData::SetClockForTesting(TrackedTime (*now)()) {
  g_clock = now ? now : &TrackedTime::Now;
}

const DeathTally* ThreadData::RunsOf(const BirthTally* posting_tally) const {
  const auto entry = runs_.find(posting_tally);
  return entry == runs_.end() ? nullptr : &entry->second;
}

size_t ThreadData::PlaceHash::operator()(const Location& location) const noexcept {
  constexpr uint64_t kFactors[] = {842304669, 619063811, 937041849, 3309708029};
  const uint64_t file = reinterpret_cast<uintptr_t>(location.file_name());
  const auto line = static_cast<uint64_t>(int64_t{location.line_number()});
  return (file & UINT32_MAX) * kFactors[0] + (file >> 32) * kFactors[1] +
         (line & UINT32_MAX) * kFactors[2] + (line >> 32) * kFactors[3];
}

void ThreadData::ReleaseAtThreadExit(void* record) {
  auto* const released = static_cast<ThreadData*>(record);
  Records& records = GetRecords();
  base::AutoLock lock(records.lock);
  (released->worker_number_ == 0 ? records.free_named : records.free_workers).push_back(released);
}

void ThreadData::StartAfresh(const std::string& thread_label) {
  thread_label_ = thread_label;
  for (auto& [place, tally] : postings_) tally.posted_ = 0;
  runs_.clear();
}

void ThreadData::TallyRun(const BirthTally* posting_tally, int32_t queue_duration,
                          const TaskStopwatch& stopwatch) {
  const int32_t run_ms = base::WrappingSub(stopwatch.elapsed_ms_, stopwatch.nested_ms_);
  sampling_seed_ += static_cast<uint32_t>(WrappingAdd(run_ms, queue_duration)) + kMaxCount;
  sampling_seed_ ^= AddressBits(posting_tally);
  runs_[posting_tally].Record(queue_duration, run_ms, sampling_seed_);
}

}  // namespace tracked_objects
