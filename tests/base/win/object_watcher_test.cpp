/*
 * Checks a watcher that waits for a descriptor on a thread of its own and then calls its delegate
 * on the message loop that started the watch. Every test runs on three kinds of loop. They cover
 * one call per watch, a loop that is never idle, a stop that comes after the call was queued, and
 * a loop that goes away during a watch.
 */
#include "base/win/object_watcher.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/message_loop/run_loop.h"
#include "base/win/scoped_handle.h"
#include "platform/descriptor_wait.h"
#include "tests/support/process.h"
#include "tests/support/wait.h"

namespace base::win {
namespace {

bool WaitThreadsHaveEnded() {
  return kiv_test::WaitUntil(
      [] { return std::ranges::count(kiv_test::ThreadNames(), "ObjectWatcher") == 0; });
}

// The fixture is its own delegate: a call counts itself and quits the running loop. Members are
// destroyed in reverse order, so the watcher goes first, then the loop, and the descriptor last.
class ObjectWatcherTest : public testing::TestWithParam<MessageLoop::Type>,
                          public ObjectWatcher::Delegate {
 protected:
  void OnObjectSignaled(int descriptor) override {
    EXPECT_EQ(descriptor, event_.Get());
    EXPECT_TRUE(MessageLoop::current());
    ++calls_;
    loop_->QuitNow();
  }

  const ScopedHandle event_{platform::CreateEventDescriptor()};
  // Optional so that a test can destroy the loop while the watcher still lives.
  std::optional<MessageLoop> loop_{GetParam()};
  ObjectWatcher watcher_;
  int calls_ = 0;
};

INSTANTIATE_TEST_SUITE_P(Loops, ObjectWatcherTest,
                         testing::Values(MessageLoop::TYPE_DEFAULT, MessageLoop::TYPE_UI,
                                         MessageLoop::TYPE_IO));

TEST_P(ObjectWatcherTest, CallsOncePerWatch) {
  EXPECT_FALSE(watcher_.StartWatchingOnce(kInvalidHandle, this));
  for (const int expected : {1, 2}) {
    ASSERT_TRUE(watcher_.StartWatchingOnce(event_.Get(), this));
    // A watcher that is already waiting refuses a second watch.
    EXPECT_FALSE(watcher_.StartWatchingOnce(event_.Get(), this));
    platform::SignalEvent(event_.Get());
    RunLoop().Run();
    // Gives a surplus call the chance to arrive before the count is checked.
    RunLoop().RunUntilIdle();
    EXPECT_EQ(calls_, expected);
    // The call itself ended the watch, so there is nothing left to stop and the watcher can be
    // started again.
    EXPECT_FALSE(watcher_.StopWatching());
  }
}

TEST_P(ObjectWatcherTest, ABusyLoopStarvesNeitherOfTwoWatchers) {
  // The closure posts itself again on each run, so the loop always has work. It refers to itself
  // by reference and must outlive the runs below.
  const Closure busy = [&] { loop_->task_runner()->PostTask(busy); };
  busy.Run();
  ObjectWatcher second;
  ASSERT_TRUE(watcher_.StartWatchingOnce(event_.Get(), this));
  ASSERT_TRUE(second.StartWatchingOnce(event_.Get(), this));
  platform::SignalEvent(event_.Get());
  while (calls_ < 2) RunLoop().Run();
}

TEST_P(ObjectWatcherTest, AStopCancelsACallThatIsAlreadyQueued) {
  platform::SignalEvent(event_.Get());
  loop_->task_runner()->PostTask([this] {
    // Once the waiting thread is gone, its call is already in the queue behind this task. Stopping
    // now must still prevent it.
    EXPECT_TRUE(WaitThreadsHaveEnded());
    EXPECT_TRUE(watcher_.StopWatching());
  });
  ASSERT_TRUE(watcher_.StartWatchingOnce(event_.Get(), this));
  RunLoop().RunUntilIdle();
  EXPECT_EQ(calls_, 0);
}

TEST_P(ObjectWatcherTest, EndsWithItsLoop) {
  ASSERT_TRUE(watcher_.StartWatchingOnce(event_.Get(), this));
  // Destroying the loop must end the watch and its thread; without a current loop, a new watch is
  // refused.
  loop_.reset();
  EXPECT_FALSE(watcher_.IsWatching());
  EXPECT_TRUE(WaitThreadsHaveEnded());
  EXPECT_FALSE(watcher_.StartWatchingOnce(event_.Get(), this));
}

}  // namespace
}  // namespace base::win
