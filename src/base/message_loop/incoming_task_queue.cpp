#include "base/message_loop/incoming_task_queue.h"

#include <utility>

namespace base::internal {
namespace {

// Shorter delays count as wanting a high-resolution timer.
constexpr TimeDelta kHighResolutionLimit = TimeDelta::FromMilliseconds(32);

}  // namespace

bool IncomingTaskQueue::AddToIncomingQueue(const Location& from_here, Closure task, TimeDelta delay,
                                           bool nestable) {
  if (task.is_null()) return false;
  const bool delayed = delay.is_positive();
  // Declared before the lock: destroying a refused task may post again.
  PendingTask pending(from_here, std::move(task), delayed ? TimeTicks::Now() + delay : TimeTicks(),
                      nestable);
  pending.is_high_res = delayed && delay < kHighResolutionLimit;

  std::lock_guard lock(mutex_);
  if (closed_) return false;
  if (pending.is_high_res) ++high_res_task_count_;
  pending.sequence_num = next_sequence_num_++;
  annotator_.DidQueueTask(kQueueFunctionName, pending);
  queue_.push_back(std::move(pending));
  ScheduleLocked();
  return true;
}

int IncomingTaskQueue::ReloadWorkQueue(TaskQueue* work_queue) {
  std::lock_guard lock(mutex_);
  if (queue_.empty()) {
    scheduled_ = false;
  } else {
    queue_.swap(*work_queue);
  }
  return std::exchange(high_res_task_count_, 0);
}

void IncomingTaskQueue::StartScheduling(MessagePump* pump) {
  std::lock_guard lock(mutex_);
  pump_ = pump;
  if (!queue_.empty()) ScheduleLocked();
}

void IncomingTaskQueue::WillDestroyCurrentMessageLoop() {
  // Late arrivals go now, after the unlock: one that holds the runner would keep itself for ever.
  TaskQueue late;
  std::lock_guard lock(mutex_);
  closed_ = true;
  pump_ = nullptr;
  late.swap(queue_);
}

void IncomingTaskQueue::ScheduleLocked() {
  if (pump_ && !std::exchange(scheduled_, true)) pump_->ScheduleWork();
}

}  // namespace base::internal
