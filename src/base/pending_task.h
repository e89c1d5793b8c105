#pragma once

#include <cstdint>

#include "base/callback.h"
#include "base/location.h"
#include "base/profiler/tracked_time.h"
#include "base/time/time.h"

namespace tracked_objects {
class BirthTally;
}  // namespace tracked_objects

namespace base {

// A queued task. Making one tells the task profiler of the posting.
struct PendingTask {
  PendingTask(const Location& posted_from, Closure task, TimeTicks delayed_run_time = TimeTicks(),
              bool nestable = true);

  // The order of the delayed heap: a task is less than those that run before it.
  bool operator<(const PendingTask& other) const;

  // When the task could first have run.
  tracked_objects::TrackedTime EffectiveTimePosted() const {
    return delayed_run_time.is_null() ? time_posted
                                      : tracked_objects::TrackedTime(delayed_run_time);
  }

  tracked_objects::BirthTally* birth_tally;  // Null while the profiler is off.
  tracked_objects::TrackedTime time_posted;
  TimeTicks delayed_run_time;  // Null: as soon as possible.
  Closure task;
  Location posted_from;
  uint32_t sequence_num = 0;  // Wraps around.
  bool nestable;
  bool is_high_res = false;
};

}  // namespace base
