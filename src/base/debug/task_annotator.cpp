#include "base/debug/task_annotator.h"

#include <exception>

#include "base/debug/debugger.h"
#include "base/logging.h"
#include "base/pending_task.h"
#include "base/profiler/tracked_objects.h"
#include "base/trace_event/trace_event.h"

namespace base::debug {
namespace {

constexpr char kFlowCategory[] = "disabled-by-default-toplevel.flow";

}  // namespace

void TaskAnnotator::DidQueueTask(const char* queue_function, const PendingTask& task) const {
  TRACE_EVENT_WITH_FLOW(kFlowCategory, queue_function, TraceId(task),
                        trace_event::kFlagFlowOut | trace_event::kFlagMangleId);
}

void TaskAnnotator::RunTask(const char* queue_function, const PendingTask& task) const {
  tracked_objects::TaskStopwatch stopwatch;
  stopwatch.Start();
  const tracked_objects::Duration queued = stopwatch.StartTime() - task.EffectiveTimePosted();
  TRACE_EVENT_WITH_FLOW(kFlowCategory, queue_function, TraceId(task),
                        trace_event::kFlagFlowIn | trace_event::kFlagMangleId,
                        {"queue_duration", queued.InMilliseconds()});

  // A crash dump then shows where the running task was posted.
  const void* program_counter = task.posted_from.program_counter();
  Alias(&program_counter);

  try {
    task.task.Run();
  } catch (const std::exception& exception) {
    // Leaving the thread, it would end the host's process.
    LOG(ERROR) << "The task from " << task.posted_from.ToString() << " threw: " << exception.what();
  }

  stopwatch.Stop();
  tracked_objects::ThreadData::TallyRunOnNamedThreadIfTracking(task, stopwatch);
}

uint64_t TaskAnnotator::TraceId(const PendingTask& task) const {
  return uint64_t{task.sequence_num} << 32 |
         static_cast<uint32_t>(reinterpret_cast<uintptr_t>(this));
}

}  // namespace base::debug
