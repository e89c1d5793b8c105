#pragma once

// The task profiler. For each place in the code it counts the tasks posted from there, and sums how
// long they waited and ran. It is active from the moment a thread is first named.
//
// It sits on every task, so each thread keeps a record of its own, which no other touches: a lock
// is taken only when a thread gets or gives up its record.

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>

#include "base/location.h"
#include "base/profiler/tracked_time.h"

namespace base {
struct PendingTask;
}  // namespace base

namespace tracked_objects {

class ThreadData;

// The postings from one place by one thread. Queued tasks point to it, so it is never freed.
class BirthTally {
 public:
  BirthTally(const Location& location, const ThreadData* posting_record)
      : location_(location), posting_record_(posting_record) {}

  const Location& location() const { return location_; }
  const ThreadData* posting_record() const { return posting_record_; }
  // Posting thread only.
  int32_t posted() const { return posted_; }

 private:
  friend class ThreadData;

  const Location location_;
  const ThreadData* const posting_record_;
  int32_t posted_ = 0;
};

// The runs on one thread of the tasks of one birth tally. The counts stop at their maximum; the
// sums wrap.
struct DeathTally {
  // The n-th run becomes the sample when `random` is a multiple of n, so each has the same chance.
  void Record(int32_t wait_ms, int32_t run_ms, uint32_t random);

  int32_t run_total = 0;
  int32_t sample_probability_count = 0;
  int32_t run_total_ms = 0;
  int32_t wait_total_ms = 0;
  int32_t run_max_ms = 0;
  int32_t wait_max_ms = 0;
  int32_t run_sample_ms = 0;
  int32_t wait_sample_ms = 0;
};

// Times one task or one run loop, once, on the stack of the thread that runs it. Stopwatches nest
// strictly, and the time of an inner one is not charged to the outer.
class TaskStopwatch {
 public:
  TaskStopwatch() = default;
  // Stops the stopwatch if an exception kept that from happening.
  ~TaskStopwatch();
  TaskStopwatch(const TaskStopwatch&) = delete;
  TaskStopwatch& operator=(const TaskStopwatch&) = delete;

  void Start();
  void Stop();

  // Null before Start and while the profiler does not time.
  TrackedTime StartTime() const { return started_at_; }

 private:
  friend class ThreadData;

  TrackedTime started_at_;
  int32_t elapsed_ms_ = 0;
  int32_t nested_ms_ = 0;
  ThreadData* record_ = nullptr;
  TaskStopwatch* outer_stopwatch_ = nullptr;
};

// One thread's tallies. Records are never freed, but pass from ended threads to new ones, so there
// are only as many as there have been threads at one time. An unnamed thread carries on the label
// and the tallies of the unnamed one before it; a named thread starts from zero.
class ThreadData {
 public:
  ThreadData(std::string thread_label, int worker_number);
  ThreadData(const ThreadData&) = delete;
  ThreadData& operator=(const ThreadData&) = delete;

  // Activates the profiler for the rest of the process.
  static void Initialize();

  // Activates the profiler, and gives the calling thread a record of that name unless it has one.
  static void InitializeThreadContext(const std::string& name);

  // The calling thread's record; null while the profiler is inactive.
  static ThreadData* Get();

  // Null while the profiler is inactive, and under the switch "profiler-timing=0".
  static TrackedTime Now();

  // To be stored with the task; null while the profiler is inactive.
  static BirthTally* TallyABirthIfActive(const Location& location);

  // `stopwatch` has timed the task and is stopped. A delayed task waits from when it was due.
  static void TallyRunOnNamedThreadIfTracking(const base::PendingTask& task,
                                              const TaskStopwatch& stopwatch);
  static void TallyRunOnWorkerThreadIfTracking(const BirthTally* posting_tally,
                                               TrackedTime posted_at,
                                               const TaskStopwatch& stopwatch);

  // Null restores the monotonic clock.
  static void SetClockForTesting(TrackedTime (*now)());

  // For the record's own thread.
  const std::string& thread_label() const { return thread_label_; }
  // Null when no task of that birth has run here.
  const DeathTally* RunsOf(const BirthTally* posting_tally) const;

 private:
  friend class TaskStopwatch;

  // A place is the address of a file's name and a line.
  struct PlaceHash {
    size_t operator()(const Location& location) const noexcept;
  };
  struct SamePlace {
    bool operator()(const Location& a, const Location& b) const {
      return a.file_name() == b.file_name() && a.line_number() == b.line_number();
    }
  };

  static void ReleaseAtThreadExit(void* record);

  void StartAfresh(const std::string& thread_label);
  void TallyRun(const BirthTally* posting_tally, int32_t queue_duration,
                const TaskStopwatch& stopwatch);

  std::string thread_label_;
  const int worker_number_;  // 0 for a named thread.
  std::unordered_map<Location, BirthTally, PlaceHash, SamePlace> postings_;
  std::unordered_map<const BirthTally*, DeathTally> runs_;
  uint32_t sampling_seed_;
  TaskStopwatch* innermost_stopwatch_ = nullptr;
};

}  // namespace tracked_objects
