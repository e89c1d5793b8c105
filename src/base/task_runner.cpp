#include "base/task_runner.h"

#include "base/logging.h"

namespace base {
namespace {

thread_local const ThreadTaskRunnerHandle* t_current_handle = nullptr;

}  // namespace

bool TaskRunner::PostTaskAndReply(const Location& from_here, Closure task, Closure reply) {
  CHECK(!task.is_null()) << from_here.ToString();
  CHECK(!reply.is_null()) << from_here.ToString();
  std::shared_ptr<TaskRunner> origin = ThreadTaskRunnerHandle::Get();
  if (!origin) return false;

  return PostTask(
      from_here, [from_here, origin, task = std::move(task), reply = std::move(reply)]() mutable {
        task.Run();
        // The task travels back too, so that what it holds is released on the thread it came from.
        origin->PostTask(from_here, [task = std::move(task), reply = std::move(reply)]() mutable {
          task.Reset();
          reply.Run();
        });
      });
}

ThreadTaskRunnerHandle::ThreadTaskRunnerHandle(std::shared_ptr<SingleThreadTaskRunner> task_runner)
    : task_runner_(std::move(task_runner)) {
  t_current_handle = this;
}

ThreadTaskRunnerHandle::~ThreadTaskRunnerHandle() { t_current_handle = nullptr; }

std::shared_ptr<SingleThreadTaskRunner> ThreadTaskRunnerHandle::Get() {
  return t_current_handle ? t_current_handle->task_runner_ : nullptr;
}

}  // namespace base
