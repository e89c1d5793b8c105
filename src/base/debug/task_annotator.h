#pragma once

#include <cstdint>

namespace base {
struct PendingTask;
}  // namespace base

namespace base::debug {

// Shows the tasks of one queue to the trace log and the task profiler.
class TaskAnnotator {
 public:
  void DidQueueTask(const char* queue_function, const PendingTask& task) const;

  // A standard exception that leaves the task is reported on standard error and goes no further.
  void RunTask(const char* queue_function, const PendingTask& task) const;

 private:
  // Joins the event of a task's posting to that of its run.
  uint64_t TraceId(const PendingTask& task) const;
};

}  // namespace base::debug
