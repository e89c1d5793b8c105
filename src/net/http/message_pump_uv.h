#pragma once

#include <uv.h>

#include <atomic>
#include <memory>

#include "base/message_loop/message_loop.h"

namespace net {

// Runs a message loop's tasks and a libuv loop on one thread, sleeping until either has work.
// It runs once. ScheduleWork and Quit may be called from any thread while it exists.
class MessagePumpForUV : public base::MessagePump {
 public:
  // One watched descriptor. Held by std::shared_ptr; it keeps itself alive from its first watch
  // until the loop has closed it. The pump's thread only.
  class Watcher : public std::enable_shared_from_this<Watcher> {
   public:
    explicit Watcher(int descriptor) : descriptor_(descriptor) {}
    virtual ~Watcher() = default;
    Watcher(const Watcher&) = delete;
    Watcher& operator=(const Watcher&) = delete;

    // No event follows, and the descriptor may be closed at once.
    void StopWatching();

   protected:
    // `events` has UV_READABLE and UV_WRITABLE.
    virtual void OnSocketEvent(int descriptor, int events, bool error) = 0;
    // The last call, once, after StopWatching or at the pump's end.
    virtual void OnWatcherClosed() {}

   private:
    friend class MessagePumpForUV;

    const int descriptor_;
    bool stopped_ = false;
    uv_poll_t poll_{};
    MessagePumpForUV* pump_ = nullptr;  // Set while libuv knows `poll_`.
    std::shared_ptr<Watcher> self_;
  };

  MessagePumpForUV();
  ~MessagePumpForUV() override;

  // False when the system refused the loop its descriptors; Run then returns at once.
  bool is_usable() const { return is_usable_; }

  // Starts a watch, or changes its events.
  bool WatchFileDescriptor(Watcher* watcher, int events);

  void Run(Delegate* delegate) override;
  void Quit() override;
  void ScheduleWork() override;
  void ScheduleDelayedWork(const base::TimeTicks& delayed_work_time) override;

 private:
  void WaitForWork();

  uv_loop_t loop_{};
  uv_async_t wake_up_{};
  uv_timer_t timer_{};
  bool has_loop_ = false;
  bool is_usable_ = false;
  std::atomic<bool> keep_running_{true};
  base::TimeTicks delayed_work_time_;
};

// The loop of the thread that makes it, whose pump must be a MessagePumpForUV. The pump is reached
// only while that loop exists.
class MessageLoopCurrentForUV {
 public:
  MessageLoopCurrentForUV();

  const std::shared_ptr<base::SingleThreadTaskRunner>& task_runner() const { return task_runner_; }
  MessagePumpForUV& pump() const { return pump_; }

  bool WatchFileDescriptor(MessagePumpForUV::Watcher* watcher, int events) {
    return pump_.WatchFileDescriptor(watcher, events);
  }

 private:
  const std::shared_ptr<base::SingleThreadTaskRunner> task_runner_;
  MessagePumpForUV& pump_;
};

}  // namespace net
