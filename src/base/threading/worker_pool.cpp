#include "base/threading/worker_pool.h"

#include <memory>
#include <utility>

#include "base/pending_task.h"
#include "base/profiler/tracked_objects.h"
#include "base/threading/platform_thread.h"
#include "base/trace_event/trace_event.h"

namespace base {
namespace {

// Owned by its thread once that has started.
class WorkItem final : public PlatformThread::Delegate {
 public:
  WorkItem(const Location& from_here, Closure task) : pending_(from_here, std::move(task)) {}

  void ThreadMain() override {
    TRACE_EVENT("toplevel", "WorkItemCallback::Run", {"src_file", pending_.posted_from.file_name()},
                {"src_func", pending_.posted_from.function_name()});
    const std::unique_ptr<WorkItem> self(this);
    tracked_objects::TaskStopwatch stopwatch;
    stopwatch.Start();
    pending_.task.Run();
    stopwatch.Stop();
    tracked_objects::ThreadData::TallyRunOnWorkerThreadIfTracking(pending_.birth_tally,
                                                                  pending_.time_posted, stopwatch);
  }

 private:
  PendingTask pending_;
};

}  // namespace

bool WorkerPool::PostTask(const Location& from_here, Closure task, bool /*task_is_slow*/) {
  auto item = std::make_unique<WorkItem>(from_here, std::move(task));
  if (!PlatformThread::CreateWithPriority(0, item.get(), nullptr, ThreadPriority::NORMAL)) {
    return false;
  }
  static_cast<void>(item.release());
  return true;
}

}  // namespace base
