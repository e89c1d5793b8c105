/*
 * Sleeps on one epoll descriptor that covers both the wake-up event and the watched descriptors.
 * ScheduleWork signals the event; DispatchEvents, called after a sleep and on each round while
 * there are watches, resets it and runs the callbacks of readable descriptors.
 */
#include "base/message_loop/message_pump_io.h"

#include <sys/epoll.h>

#include <utility>

#include "base/metrics/histogram_macros.h"
#include "platform/descriptor_wait.h"

namespace base {
namespace {

enum MessageLoopProblem { kWakeUpFailed = 1, kProblemCount = 3 };

constexpr int kEventsPerDispatch = 16;

}  // namespace

std::unique_ptr<MessagePumpForIO> MessagePumpForIO::Create() {
  auto pump = std::make_unique<MessagePumpForIO>();
  pump->epoll_.Set(epoll_create1(EPOLL_CLOEXEC));
  pump->wake_up_.Set(platform::CreateEventDescriptor());
  // Also fails if either descriptor could not be made; the message loop then falls back to
  // MessagePumpDefault.
  if (!pump->AddToEpoll(pump->wake_up_.Get(), EPOLLIN)) return nullptr;
  return pump;
}

void MessagePumpForIO::ScheduleWork() {
  // While one wake-up is pending, further calls need no signal of their own.
  if (have_work_.exchange(true) || platform::SignalEvent(wake_up_.Get())) return;
  have_work_ = false;
  HISTOGRAM_ENUMERATION("Base.MessageLoopProblem", kWakeUpFailed, kProblemCount);
}

bool MessagePumpForIO::WatchOnce(int descriptor, Closure on_readable) {
  // After its one event the descriptor stays registered but silent, which is why it must be
  // unwatched before it can be watched again.
  if (watches_.contains(descriptor) || !AddToEpoll(descriptor, EPOLLIN | EPOLLONESHOT))
    return false;
  watches_[descriptor] = std::move(on_readable);
  return true;
}

void MessagePumpForIO::Unwatch(int descriptor) {
  if (watches_.erase(descriptor)) epoll_ctl(epoll_.Get(), EPOLL_CTL_DEL, descriptor, nullptr);
}

void MessagePumpForIO::Sleep(std::optional<TimeDelta> timeout) {
  // epoll_wait counts in whole milliseconds, so the sleeping is done on the epoll descriptor.
  std::optional<std::chrono::microseconds> limit;
  if (timeout) limit.emplace(timeout->InMicroseconds());
  if (platform::WaitUntilReadable(epoll_.Get(), /*cancel=*/-1, limit)) DispatchEvents();
}

void MessagePumpForIO::Poll() {
  if (!watches_.empty()) DispatchEvents();
}

bool MessagePumpForIO::AddToEpoll(int descriptor, uint32_t events) {
  epoll_event event{.events = events, .data = {.fd = descriptor}};
  return epoll_ctl(epoll_.Get(), EPOLL_CTL_ADD, descriptor, &event) == 0;
}

// The loop's queue is read next, so a wake-up consumed here is not lost.
void MessagePumpForIO::DispatchEvents() {
  epoll_event events[kEventsPerDispatch];
  const int count = epoll_wait(epoll_.Get(), events, kEventsPerDispatch, 0);
  for (int i = 0; i < count; ++i) {
    const int descriptor = events[i].data.fd;
    if (descriptor == wake_up_.Get()) {
      // Reset before the flag is cleared. The other way round, a signal sent in between would be
      // wiped out while the flag stayed set, and later calls would send none.
      platform::ResetEvent(descriptor);
      have_work_ = false;
    } else if (const auto watch = watches_.find(descriptor); watch != watches_.end()) {
      // Moved out of the map first, so that the callback may call Unwatch on its own descriptor
      // without destroying itself.
      if (const Closure on_readable = std::move(watch->second)) on_readable.Run();
    }
  }
}

}  // namespace base
