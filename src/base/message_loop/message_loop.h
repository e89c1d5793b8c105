#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "base/message_loop/message_pump.h"
#include "base/observer_list.h"
#include "base/task_runner.h"

namespace base {

class RunLoop;
struct PendingTask;

namespace internal {
class MessageLoopTaskRunner;
}  // namespace internal

// Runs one thread's tasks: immediate ones in posting order, delayed ones when they are due. It runs
// while a RunLoop does. Other threads reach it only through its task runner.
class MessageLoop : public MessagePump::Delegate {
 public:
  enum Type { TYPE_DEFAULT = 0, TYPE_UI = 1, TYPE_CUSTOM = 2, TYPE_IO = 3 };

  using MessagePumpFactory = std::function<std::unique_ptr<MessagePump>()>;

  class DestructionObserver {
   public:
    // The queued tasks have been destroyed; the loop is still the current one.
    virtual void WillDestroyCurrentMessageLoop() = 0;

   protected:
    virtual ~DestructionObserver() = default;
  };

  // A loop for the calling thread, which must not have one.
  explicit MessageLoop(Type type = TYPE_DEFAULT);
  // Destroys the tasks that are still queued, without running them.
  ~MessageLoop() override;
  MessageLoop(const MessageLoop&) = delete;
  MessageLoop& operator=(const MessageLoop&) = delete;

  // A loop that takes tasks at once, and gets its thread and its pump from BindToCurrentThread.
  static std::unique_ptr<MessageLoop> CreateUnbound(Type type, MessagePumpFactory pump_factory);
  void BindToCurrentThread();

  // The calling thread's loop, or null.
  static MessageLoop* current();

  std::shared_ptr<SingleThreadTaskRunner> task_runner() const;
  bool PostDelayedTask(const Location& from_here, Closure task, TimeDelta delay);

  // End the innermost run loop, if any: once nothing is due, or after the running task.
  void QuitWhenIdle();
  void QuitNow();

  void AddDestructionObserver(DestructionObserver* observer);
  void RemoveDestructionObserver(DestructionObserver* observer);

  bool IsType(Type type) const { return type_ == type; }
  // Null until the loop is bound.
  MessagePump* pump() const { return pump_.get(); }
  const std::string& thread_name() const { return thread_name_; }
  void set_thread_name(std::string name) { thread_name_ = std::move(name); }

  bool DoWork() override;
  bool DoDelayedWork(TimeTicks* next_delayed_work_time) override;
  bool DoIdleWork() override;

 private:
  friend class RunLoop;
  struct Queues;

  MessageLoop(Type type, MessagePumpFactory pump_factory);

  void RunHandler();
  bool IsNested() const;
  void ReloadWorkQueue();
  bool DeferOrRunTask(PendingTask task);
  void RunTask(const PendingTask& task);
  bool DeletePendingTasks();
  void SetHighResolutionMode(bool wanted);

  const Type type_;
  const MessagePumpFactory pump_factory_;
  const std::shared_ptr<internal::MessageLoopTaskRunner> task_runner_;
  const std::unique_ptr<Queues> queues_;
  std::unique_ptr<MessagePump> pump_;
  std::optional<ThreadTaskRunnerHandle> task_runner_handle_;
  ObserverList<DestructionObserver> destruction_observers_;
  std::string thread_name_;
  RunLoop* run_loop_ = nullptr;
  TimeTicks recent_time_;
  int pending_high_res_tasks_ = 0;
  bool in_high_res_mode_ = false;
  bool nestable_tasks_allowed_ = true;
};

}  // namespace base
