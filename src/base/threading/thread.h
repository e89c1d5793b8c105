#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "base/message_loop/message_loop.h"
#include "base/task_runner.h"
#include "base/threading/platform_thread.h"

namespace base {

// A named thread that runs a message loop. Every operation may be called from any thread.
//
// A class that overrides Init, Run or CleanUp calls Stop in its own destructor.
class Thread {
 public:
  struct Options {
    Options() = default;
    Options(MessageLoop::Type type, size_t size) : message_loop_type(type), stack_size(size) {}

    MessageLoop::Type message_loop_type = MessageLoop::TYPE_DEFAULT;
    uint32_t timer_slack = 0;
    // Called on the new thread. When set, the loop's type is TYPE_CUSTOM.
    MessageLoop::MessagePumpFactory message_pump_factory;
    size_t stack_size = 0;
    ThreadPriority priority = ThreadPriority::NORMAL;
  };

  explicit Thread(std::string name);
  // Stops the thread. Destroyed by one of its own tasks, the thread is let go instead of awaited:
  // it runs what is queued and ends by itself, without touching this object again.
  virtual ~Thread();
  Thread(const Thread&) = delete;
  Thread& operator=(const Thread&) = delete;

  // Tasks may be posted as soon as these return. False when the system has no thread to give or
  // this one is already running. A stopped thread can be started again.
  bool Start();
  virtual bool StartWithOptions(const Options& options);

  // Lets the loop run every task that is queued or due, and then end. Delayed tasks that are not
  // yet due are destroyed without running.
  void StopSoon();

  // StopSoon, then waits for the thread's end. On the thread itself it does not wait.
  void Stop();

  // Waits until Init has run. False when the thread has no loop.
  bool WaitUntilThreadStarted() const;

  // True from the start until the loop has quit.
  bool IsRunning() const;
  // True from StopSoon until Stop has seen the thread end.
  bool IsStopping() const;
  bool IsCurrentThread() const;

  // Waits until the new thread has an id. 0 when never started.
  PlatformThreadId GetThreadId() const;

  // Null when the thread has no loop.
  std::shared_ptr<SingleThreadTaskRunner> task_runner() const;

  const std::string& thread_name() const { return name_; }

 protected:
  // On the new thread: before the loop runs, to run it, and after it has quit.
  virtual void Init() {}
  virtual void Run(MessageLoop* message_loop);
  virtual void CleanUp() {}

 private:
  class Worker;

  std::shared_ptr<Worker> worker() const;
  void JoinLocked();

  const std::string name_;

  // Held across creating and joining the thread.
  std::mutex thread_lock_;
  std::optional<PlatformThreadHandle> handle_;

  mutable std::mutex worker_lock_;
  std::shared_ptr<Worker> worker_;  // The latest start.
};

}  // namespace base
