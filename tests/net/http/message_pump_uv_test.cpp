/*
 * Runs MessagePumpForUV as the pump of a real thread and checks it from the test thread. OnThread
 * posts a function to that pump and waits for its answer, and the tests start and stop their
 * watchers inside it, so that happens on the pump's own thread. RecordingWatcher turns callbacks
 * into strings in an Inbox, which the test thread reads back.
 */
#include "net/http/message_pump_uv.h"

#include <gtest/gtest.h>
#include <sys/eventfd.h>

#include "base/threading/thread.h"
#include "base/win/scoped_handle.h"
#include "tests/support/wait.h"

namespace net {
namespace {

using base::TimeDelta;
using kiv_test::Inbox;

struct RecordingWatcher : MessagePumpForUV::Watcher {
  RecordingWatcher(int descriptor, Inbox<std::string>& inbox) : Watcher(descriptor), log(inbox) {}

  void OnSocketEvent(int descriptor, int /*events*/, bool /*error*/) override {
    eventfd_t count = 0;
    // Resets the counter to zero. Otherwise the descriptor would stay readable and could be
    // reported again, leaving extra entries in the log.
    eventfd_read(descriptor, &count);
    log.Push("readable");
  }
  void OnWatcherClosed() override { log.Push("closed"); }

  Inbox<std::string>& log;
};

class UvPump : public testing::Test {
 protected:
  void SetUp() override {
    base::Thread::Options options;
    options.message_pump_factory = [] { return std::make_unique<MessagePumpForUV>(); };
    ASSERT_TRUE(thread_.StartWithOptions(options));
    runner_ = thread_.task_runner();
  }

  // The posted lambda refers to this frame, which holds as long as Pop waits for its push. Called
  // from the pump thread itself, it would wait for a task that cannot start.
  template <typename Function>
  auto OnThread(Function function, TimeDelta delay = {}) {
    Inbox<decltype(function())> result;
    runner_->PostDelayedTask([&] { result.Push(function()); }, delay);
    return result.Pop();
  }

  const base::win::ScopedHandle event_{eventfd(0, EFD_NONBLOCK)};
  Inbox<std::string> log_;
  // Declared after event_ and log_ and so destroyed before them, since watchers on the thread use
  // both.
  base::Thread thread_{"uv"};
  std::shared_ptr<base::SingleThreadTaskRunner> runner_;
};

TEST_F(UvPump, NeverStallsOnPostsOrOnDelaysBelowAMillisecond) {
  // Each post waits for the one before, so a lost wake-up has no later one to hide behind.
  const auto post_many = [this] {
    for (int i = 0; i < 5000; ++i) {
      // Every twentieth post is delayed by 1 to 997 microseconds: i = 20 gives 21, and i = 1000
      // gives 1 + 3 = 4.
      OnThread([] { return true; }, TimeDelta::FromMicroseconds(i % 20 == 0 ? 1 + i % 997 : 0));
    }
  };
  post_many();
  const std::jthread others[] = {std::jthread(post_many), std::jthread(post_many)};
}

TEST_F(UvPump, SleepsWhileIdleAndWhileATaskIsNotDue) {
  const auto processor_time = [] { return base::ThreadTicks::Now(); };
  const TimeDelta pause = TimeDelta::FromMilliseconds(300);
  const base::ThreadTicks before = OnThread(processor_time);
  std::this_thread::sleep_for(std::chrono::milliseconds(pause.InMilliseconds()));
  const base::TimeTicks posted = base::TimeTicks::Now();
  // The readings span the idle pause and the delayed task, about 600 ms in all. A spinning pump
  // would use most of that as processor time, while the limit is 30 ms.
  EXPECT_LT(OnThread(processor_time, pause) - before, pause / 10);
  EXPECT_GE(base::TimeTicks::Now() - posted, pause);
}

TEST_F(UvPump, QuitsWhileADescriptorIsWatchedAndStillTakesPosts) {
  MessagePumpForUV* const pump = OnThread([this] {
    MessageLoopCurrentForUV loop;
    // This reference ends with the lambda, yet "readable" is expected later, so the pump has to
    // keep a watched object alive.
    const auto watcher = std::make_shared<RecordingWatcher>(event_.Get(), log_);
    EXPECT_TRUE(loop.WatchFileDescriptor(watcher.get(), UV_READABLE));
    return &loop.pump();
  });
  eventfd_write(event_.Get(), 1);
  EXPECT_EQ(log_.Pop(), "readable");

  runner_->PostTask([pump] { pump->Quit(); });
  while (runner_->PostTask([] {})) std::this_thread::yield();
  thread_.Stop();
  EXPECT_EQ(log_.Drain(), std::vector<std::string>{"closed"});
}

TEST_F(UvPump, StoppedWatcherIsClosedOnceAndReleased) {
  for (const int descriptor : {event_.Get(), -1}) {
    const std::weak_ptr<RecordingWatcher> stopped = OnThread([&] {
      const auto watcher = std::make_shared<RecordingWatcher>(descriptor, log_);
      EXPECT_EQ(MessageLoopCurrentForUV().WatchFileDescriptor(watcher.get(), UV_READABLE),
                descriptor >= 0);
      // Makes the descriptor readable just before the stop, so a stopped watcher that still got
      // events would log "readable".
      eventfd_write(event_.Get(), 1);
      watcher->StopWatching();
      watcher->StopWatching();
      return std::weak_ptr(watcher);
    });
    ASSERT_TRUE(kiv_test::WaitUntil([&] { return stopped.expired(); }));
    EXPECT_EQ(log_.Drain(), std::vector<std::string>{"closed"});
  }
}

}  // namespace
}  // namespace net
