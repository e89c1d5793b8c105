#pragma once

#include <string>

#include "base/location.h"
#include "base/profiler/tracked_time.h"

namespace base {
struct PendingTask;
}  // namespace base

// The task profiler's hooks. The profiler is inactive: they record nothing.
namespace tracked_objects {

class BirthTally;

// Times one task or one run loop, on the stack of the thread that runs it.
class TaskStopwatch {
 public:
  void Start() {}
  void Stop() {}
  TrackedTime StartTime() const { return TrackedTime(); }
};

class ThreadData {
 public:
  static void InitializeThreadContext(const std::string& /*name*/) {}
  static TrackedTime Now() { return TrackedTime(); }
  static BirthTally* TallyABirthIfActive(const Location& /*location*/) { return nullptr; }
  static void TallyRunOnNamedThreadIfTracking(const base::PendingTask& /*task*/,
                                              const TaskStopwatch& /*stopwatch*/) {}
  static void TallyRunOnWorkerThreadIfTracking(const BirthTally* /*posting_tally*/,
                                               TrackedTime /*posted_at*/,
                                               const TaskStopwatch& /*stopwatch*/) {}
};

}  // namespace tracked_objects
