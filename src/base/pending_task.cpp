/*
 * Stamps a task with its origin and posting time when it is made, and defines the order in which
 * delayed tasks leave their heap.
 */
#include "base/pending_task.h"

#include <utility>

#include "base/profiler/tracked_objects.h"

namespace base {

PendingTask::PendingTask(const Location& posted_from, Closure task, TimeTicks delayed_run_time,
                         bool nestable)
    : birth_tally(tracked_objects::ThreadData::TallyABirthIfActive(posted_from)),
      time_posted(tracked_objects::ThreadData::Now()),
      delayed_run_time(delayed_run_time),
      task(std::move(task)),
      posted_from(posted_from),
      nestable(nestable) {}

bool PendingTask::operator<(const PendingTask& other) const {
  // The comparison is reversed because a standard heap keeps its greatest element on top, which
  // must be the earliest task.
  if (delayed_run_time != other.delayed_run_time) return delayed_run_time > other.delayed_run_time;
  // The signed difference survives wrapping: 2 - 4294967295 is 3 in 32 bits, so task 2 counts as
  // the later one.
  return static_cast<int32_t>(sequence_num - other.sequence_num) > 0;
}

}  // namespace base
