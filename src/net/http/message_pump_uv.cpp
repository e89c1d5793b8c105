#include "net/http/message_pump_uv.h"

#include <utility>

namespace net {

void MessagePumpForUV::Watcher::StopWatching() {
  if (std::exchange(stopped_, true)) return;
  if (!pump_) return OnWatcherClosed();
  uv_close(reinterpret_cast<uv_handle_t*>(&poll_), [](uv_handle_t* handle) {
    const auto watcher = std::move(static_cast<Watcher*>(handle->data)->self_);
    watcher->OnWatcherClosed();
  });
}

MessagePumpForUV::MessagePumpForUV() {
  has_loop_ = uv_loop_init(&loop_) == 0;
  is_usable_ = has_loop_ && uv_async_init(&loop_, &wake_up_, [](uv_async_t*) {}) == 0 &&
               uv_timer_init(&loop_, &timer_) == 0;
}

// Not at the end of Run: posts may still wake the pump then, and watchers are stopped after it.
MessagePumpForUV::~MessagePumpForUV() {
  if (!has_loop_) return;
  const uv_walk_cb close = [](uv_handle_t* handle, void* /*argument*/) {
    if (handle->type == UV_POLL) {
      static_cast<Watcher*>(handle->data)->StopWatching();
    } else {
      uv_close(handle, nullptr);
    }
  };
  uv_walk(&loop_, close, nullptr);
  uv_run(&loop_, UV_RUN_DEFAULT);
  uv_loop_close(&loop_);
}

bool MessagePumpForUV::WatchFileDescriptor(Watcher* watcher, int events) {
  if (!is_usable_ || !watcher || watcher->stopped_) return false;
  if (!watcher->pump_) {
    if (uv_poll_init(&loop_, &watcher->poll_, watcher->descriptor_) != 0) return false;
    watcher->poll_.data = watcher;
    watcher->pump_ = this;
    watcher->self_ = watcher->shared_from_this();
  }
  const uv_poll_cb on_event = [](uv_poll_t* handle, int status, int ready) {
    auto* const target = static_cast<Watcher*>(handle->data);
    target->OnSocketEvent(target->descriptor_, ready, status < 0);
  };
  return watcher->pump_ == this && uv_poll_start(&watcher->poll_, events, on_event) == 0;
}

// Any run of libuv may use up a wake-up, so DoWork comes between each run and the next wait.
void MessagePumpForUV::Run(Delegate* delegate) {
  while (is_usable_ && keep_running_) {
    bool did_work = delegate->DoWork();
    if (!keep_running_) break;
    did_work |= delegate->DoDelayedWork(&delayed_work_time_);
    if (!keep_running_) break;
    did_work = did_work || delegate->DoIdleWork();
    if (did_work) {
      uv_run(&loop_, UV_RUN_NOWAIT);
    } else if (keep_running_) {
      WaitForWork();
    }
  }
}

void MessagePumpForUV::WaitForWork() {
  if (!delayed_work_time_.is_null()) {
    // Rounded up, or the last fraction of a millisecond would be spent spinning.
    const int64_t delay_ms =
        (delayed_work_time_ - base::TimeTicks::Now()).InMillisecondsRoundedUp();
    if (delay_ms <= 0) {
      delayed_work_time_ = {};
      return;
    }
    uv_update_time(&loop_);
    // libuv runs due timers before it waits, and would then wait without one unless stopped.
    const uv_timer_cb end_wait = [](uv_timer_t* timer) { uv_stop(timer->loop); };
    uv_timer_start(&timer_, end_wait, static_cast<uint64_t>(delay_ms), 0);
  }
  uv_run(&loop_, UV_RUN_ONCE);
  uv_timer_stop(&timer_);
}

void MessagePumpForUV::Quit() {
  keep_running_ = false;
  ScheduleWork();
}

void MessagePumpForUV::ScheduleWork() {
  if (is_usable_) uv_async_send(&wake_up_);
}

void MessagePumpForUV::ScheduleDelayedWork(const base::TimeTicks& delayed_work_time) {
  // Called from DoWork, so the pump is awake.
  delayed_work_time_ = delayed_work_time;
}

MessageLoopCurrentForUV::MessageLoopCurrentForUV()
    : task_runner_(base::MessageLoop::current()->task_runner()),
      pump_(static_cast<MessagePumpForUV&>(*base::MessageLoop::current()->pump())) {}

}  // namespace net
