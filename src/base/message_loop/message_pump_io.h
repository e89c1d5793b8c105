#pragma once

#include <atomic>
#include <map>
#include <memory>

#include "base/callback.h"
#include "base/message_loop/message_pump_default.h"
#include "base/win/scoped_handle.h"

namespace base {

// The pump of IO and UI loops: it sleeps in epoll, and so can watch descriptors as well.
class MessagePumpForIO final : public SleepingMessagePump {
 public:
  // Null when the process has no descriptors left.
  static std::unique_ptr<MessagePumpForIO> Create();

  void ScheduleWork() override;

  // Calls `on_readable` once, from the pump. The descriptor counts as watched until Unwatch. False
  // when it already does, or is of a kind that epoll refuses.
  bool WatchOnce(int descriptor, Closure on_readable);
  void Unwatch(int descriptor);

 private:
  void Sleep(std::optional<TimeDelta> timeout) override;
  void Poll() override;
  bool AddToEpoll(int descriptor, uint32_t events);
  void DispatchEvents();

  win::ScopedHandle epoll_;
  win::ScopedHandle wake_up_;
  std::atomic<bool> have_work_{false};  // A wake-up is on its way.
  std::map<int, Closure> watches_;
};

}  // namespace base
