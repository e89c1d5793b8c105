#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>

#include "base/debug/task_annotator.h"
#include "base/message_loop/message_pump.h"
#include "base/pending_task.h"
#include "base/synchronization/lock.h"
#include "base/task_runner.h"

namespace base::internal {

using TaskQueue = std::deque<PendingTask>;

// The name under which a loop's tasks are traced.
inline constexpr char kQueueFunctionName[] = "MessageLoop::PostTask";

// Where other threads leave tasks for a message loop, which takes them a whole batch at a time and
// is woken once for each batch.
class IncomingTaskQueue {
 public:
  // Any thread. False once the loop has gone.
  bool AddToIncomingQueue(const Location& from_here, Closure task, TimeDelta delay, bool nestable);

  // Moves the batch into the empty `work_queue`; answers how many tasks want high resolution.
  int ReloadWorkQueue(TaskQueue* work_queue);

  // From now on, posting wakes `pump`.
  void StartScheduling(MessagePump* pump);

  // From now on, posts are refused.
  void WillDestroyCurrentMessageLoop();

  const debug::TaskAnnotator& annotator() const { return annotator_; }

 private:
  void ScheduleLocked();

  debug::TaskAnnotator annotator_;

  Lock mutex_;
  TaskQueue queue_;
  MessagePump* pump_ = nullptr;
  uint32_t next_sequence_num_ = 0;
  int high_res_task_count_ = 0;
  bool scheduled_ = false;
  bool closed_ = false;
};

// The task runner of a message loop, which it may outlive.
class MessageLoopTaskRunner final : public SingleThreadTaskRunner {
 public:
  IncomingTaskQueue& queue() { return queue_; }

  void BindToCurrentThread() { thread_ = std::this_thread::get_id(); }
  // The system gives the id of an ended thread to a later one.
  void Unbind() { thread_ = std::thread::id(); }

  bool PostDelayedTask(const Location& from_here, Closure task, TimeDelta delay) override {
    return queue_.AddToIncomingQueue(from_here, std::move(task), delay, /*nestable=*/true);
  }
  bool PostNonNestableDelayedTask(const Location& from_here, Closure task,
                                  TimeDelta delay) override {
    return queue_.AddToIncomingQueue(from_here, std::move(task), delay, /*nestable=*/false);
  }
  bool RunsTasksOnCurrentThread() const override {
    return thread_.load() == std::this_thread::get_id();
  }

 private:
  IncomingTaskQueue queue_;
  std::atomic<std::thread::id> thread_;
};

}  // namespace base::internal
