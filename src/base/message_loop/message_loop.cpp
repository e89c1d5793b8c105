/*
 * Runs a thread's tasks in small steps that the pump calls. DoWork fetches a batch from the shared
 * incoming queue, moves delayed tasks to a heap and runs one immediate task; DoDelayedWork runs
 * one task that has fallen due; DoIdleWork runs what a nested run had to put off, then carries out
 * a requested quit. Only the incoming queue is locked; the other queues belong to the loop's
 * thread. A loop must be bound before it can run.
 */
#include "base/message_loop/message_loop.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "base/logging.h"
#include "base/message_loop/incoming_task_queue.h"
#include "base/message_loop/message_pump_default.h"
#include "base/message_loop/message_pump_io.h"
#include "base/message_loop/run_loop.h"
#include "base/trace_event/trace_event.h"

namespace base {
namespace {

// Destroying a task may post another, without end.
constexpr int kMaxDeletionPasses = 100;

thread_local MessageLoop* t_current_loop = nullptr;

std::unique_ptr<MessagePump> CreatePump(MessageLoop::Type type,
                                        const MessageLoop::MessagePumpFactory& factory) {
  std::unique_ptr<MessagePump> pump;
  if (factory) {
    pump = factory();
  } else if (type == MessageLoop::TYPE_IO || type == MessageLoop::TYPE_UI) {
    pump = MessagePumpForIO::Create();
  }
  // A loop that cannot have the pump it wants still runs its tasks.
  return pump ? std::move(pump) : std::make_unique<MessagePumpDefault>();
}

PendingTask TakeFront(internal::TaskQueue& queue) {
  PendingTask task = std::move(queue.front());
  queue.pop_front();
  return task;
}

}  // namespace

struct MessageLoop::Queues {
  void PushDelayed(PendingTask task) {
    delayed.push_back(std::move(task));
    std::push_heap(delayed.begin(), delayed.end());
  }

  PendingTask TakeDelayed() {
    std::pop_heap(delayed.begin(), delayed.end());
    PendingTask task = std::move(delayed.back());
    delayed.pop_back();
    return task;
  }

  TimeTicks NextRunTime() const {
    return delayed.empty() ? TimeTicks() : delayed.front().delayed_run_time;
  }

  internal::TaskQueue work;
  internal::TaskQueue deferred;      // Non-nestable tasks that came up in a nested run.
  std::vector<PendingTask> delayed;  // A heap with the earliest in front.
};

MessageLoop::MessageLoop(Type type) : MessageLoop(type, nullptr) { BindToCurrentThread(); }

MessageLoop::MessageLoop(Type type, MessagePumpFactory pump_factory)
    : type_(type),
      pump_factory_(std::move(pump_factory)),
      task_runner_(std::make_shared<internal::MessageLoopTaskRunner>()),
      queues_(std::make_unique<Queues>()) {}

MessageLoop::~MessageLoop() {
  SetHighResolutionMode(false);
  // Destroyed tasks may post new ones to the incoming queue. A pass therefore fetches once more
  // after deleting, and the loop ends when that fetch brought nothing.
  for (int pass = 0; pass < kMaxDeletionPasses; ++pass) {
    DeletePendingTasks();
    ReloadWorkQueue();
    if (!DeletePendingTasks()) break;
  }
  destruction_observers_.Notify(
      [](DestructionObserver& observer) { observer.WillDestroyCurrentMessageLoop(); });
  task_runner_handle_.reset();
  // Must come before the pump_ member is destroyed: it clears the queue's pointer to the pump
  // under the lock, so that no later post wakes a dead pump. It also drops what the observers
  // posted.
  task_runner_->queue().WillDestroyCurrentMessageLoop();
  task_runner_->Unbind();
  if (t_current_loop == this) t_current_loop = nullptr;
}

std::unique_ptr<MessageLoop> MessageLoop::CreateUnbound(Type type,
                                                        MessagePumpFactory pump_factory) {
  return std::unique_ptr<MessageLoop>(new MessageLoop(type, std::move(pump_factory)));
}

void MessageLoop::BindToCurrentThread() {
  CHECK(!t_current_loop) << "A thread has one message loop";
  // Made here and not in the constructor, because a pump belongs to the loop's thread.
  // StartScheduling then wakes it if tasks came in before the binding.
  pump_ = CreatePump(type_, pump_factory_);
  t_current_loop = this;
  task_runner_->queue().StartScheduling(pump_.get());
  task_runner_->BindToCurrentThread();
  task_runner_handle_.emplace(task_runner_);
}

MessageLoop* MessageLoop::current() { return t_current_loop; }

std::shared_ptr<SingleThreadTaskRunner> MessageLoop::task_runner() const { return task_runner_; }

bool MessageLoop::PostDelayedTask(const Location& from_here, Closure task, TimeDelta delay) {
  return task_runner_->PostDelayedTask(from_here, std::move(task), delay);
}

void MessageLoop::QuitWhenIdle() {
  if (run_loop_) run_loop_->quit_when_idle_received_ = true;
}

void MessageLoop::QuitNow() {
  if (run_loop_) pump_->Quit();
}

void MessageLoop::AddDestructionObserver(DestructionObserver* observer) {
  destruction_observers_.AddObserver(observer);
}

void MessageLoop::RemoveDestructionObserver(DestructionObserver* observer) {
  destruction_observers_.RemoveObserver(observer);
}

bool MessageLoop::DoWork() {
  if (!nestable_tasks_allowed_) return false;
  for (;;) {
    ReloadWorkQueue();
    // By now the incoming queue has cleared its scheduled mark under its lock, so the next post
    // wakes the pump again.
    if (queues_->work.empty()) return false;
    PendingTask task = TakeFront(queues_->work);
    if (task.delayed_run_time.is_null()) {
      if (DeferOrRunTask(std::move(task))) return true;
      continue;
    }
    const TimeTicks earliest = queues_->NextRunTime();
    queues_->PushDelayed(std::move(task));
    // Only a new earliest time concerns the pump. With 50 in front, a task due at 80 changes
    // nothing, but one due at 20 does. In an empty heap the old time is null, so the first task
    // counts.
    if (queues_->NextRunTime() != earliest) pump_->ScheduleDelayedWork(queues_->NextRunTime());
  }
}

bool MessageLoop::DoDelayedWork(TimeTicks* next_delayed_work_time) {
  if (!nestable_tasks_allowed_ || queues_->delayed.empty()) {
    recent_time_ = *next_delayed_work_time = TimeTicks();
    return false;
  }
  // A backlog of due tasks runs on one reading of the clock.
  const TimeTicks run_time = queues_->NextRunTime();
  // With recent_time_ at 100, tasks due at 90 and 95 run without a look at the clock. One due at
  // 120 forces a reading, and if that gives 110, the pump is told to come back at 120.
  if (run_time > recent_time_) recent_time_ = TimeTicks::Now();
  if (run_time > recent_time_) {
    *next_delayed_work_time = run_time;
    return false;
  }
  PendingTask task = queues_->TakeDelayed();
  *next_delayed_work_time = queues_->NextRunTime();
  return DeferOrRunTask(std::move(task));
}

bool MessageLoop::DoIdleWork() {
  // Deferred tasks go one per call and ahead of the quit below, so an outermost run that ends when
  // idle runs them first.
  if (!IsNested() && !queues_->deferred.empty()) {
    RunTask(TakeFront(queues_->deferred));
    return true;
  }
  if (run_loop_ && run_loop_->quit_when_idle_received_) pump_->Quit();
  SetHighResolutionMode(pending_high_res_tasks_ > 0);
  return false;
}

void MessageLoop::RunHandler() {
  // A task that starts a run loop means it to run tasks.
  const bool was_allowed = std::exchange(nestable_tasks_allowed_, true);
  pump_->Run(this);
  // If a task started this run, other tasks are barred again until that task returns.
  nestable_tasks_allowed_ = was_allowed;
}

bool MessageLoop::IsNested() const { return run_loop_ && run_loop_->run_depth_ > 1; }

void MessageLoop::ReloadWorkQueue() {
  // Fetching into a queue that still holds tasks would swap those back into the incoming one.
  if (queues_->work.empty())
    pending_high_res_tasks_ += task_runner_->queue().ReloadWorkQueue(&queues_->work);
}

bool MessageLoop::DeferOrRunTask(PendingTask task) {
  if (!task.nestable && IsNested()) {
    queues_->deferred.push_back(std::move(task));
    return false;
  }
  RunTask(task);
  return true;
}

void MessageLoop::RunTask(const PendingTask& task) {
  if (task.is_high_res) {
    // ReloadWorkQueue added the count for the whole batch; each such task takes one off as it
    // runs.
    --pending_high_res_tasks_;
    CHECK(pending_high_res_tasks_ >= 0);
  }
  // Makes DoWork and DoDelayedWork do nothing while the task runs, unless it starts a run loop,
  // for which RunHandler lifts the bar.
  nestable_tasks_allowed_ = false;
  TRACE_EVENT("toplevel", "MessageLoop::RunTask", {"src_file", task.posted_from.file_name()},
              {"src_func", task.posted_from.function_name()});
  task_runner_->queue().annotator().RunTask(internal::kQueueFunctionName, task);
  nestable_tasks_allowed_ = true;
}

// Tasks are destroyed in the order in which they would have run.
bool MessageLoop::DeletePendingTasks() {
  const bool found =
      !queues_->work.empty() || !queues_->deferred.empty() || !queues_->delayed.empty();
  while (!queues_->work.empty()) {
    PendingTask task = TakeFront(queues_->work);
    if (!task.delayed_run_time.is_null()) queues_->PushDelayed(std::move(task));
  }
  while (!queues_->deferred.empty()) TakeFront(queues_->deferred);
  while (!queues_->delayed.empty()) queues_->TakeDelayed();
  return found;
}

void MessageLoop::SetHighResolutionMode(bool wanted) {
  // Acts only on a change, so repeated requests for the same mode do not pile up.
  if (std::exchange(in_high_res_mode_, wanted) != wanted) Time::ActivateHighResolutionTimer(wanted);
}

}  // namespace base
