/*
 * Finds out on which thread a timer fires by reading the name of the loop that runs its task. The
 * fixture starts timers from a thread of its own, while a test decides whether the global timer
 * thread is held at that moment. The last test works without the fixture and restarts and destroys
 * timers while they fire.
 */
#include "extension/timer/timer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "extension/thread/thread_manager.h"
#include "tests/support/wait.h"

namespace kbase {
namespace {

constexpr base::TimeDelta kTick = base::TimeDelta::FromMilliseconds(1);

class TimerThreadTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(starter_.Start()); }

  // Starts the timer from "starter" and names the thread on which it first fires.
  std::string FiringThread(base::Timer& timer) {
    // Shared with the task, because a repeating timer can fire again after this function has
    // returned.
    const auto names = std::make_shared<kiv_test::Inbox<std::string>>();
    starter_.task_runner()->PostTask([&timer, names] {
      timer.Start(kTick, [names] { names->Push(base::MessageLoop::current()->thread_name()); });
    });
    return names->Pop();
  }

  OneShotTimer one_shot_;
  RepeatingTimer repeating_;
  // Declared last and so destroyed first: the thread has ended before the timers it may be running
  // go away.
  base::Thread starter_{"starter"};
};

TEST_F(TimerThreadTest, AOneShotTimerFiresWhereItWasStarted) {
  const auto timer_thread = ThreadManager::GetGlobalTimerThread();
  EXPECT_EQ(FiringThread(one_shot_), "starter");
}

TEST_F(TimerThreadTest, ARepeatingTimerLooksForTheTimerThreadAtEachStart) {
  // The held pointer ends with each round, so the second round must fall back to "starter".
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(FiringThread(repeating_), "starter");
    const auto timer_thread = ThreadManager::GetGlobalTimerThread();
    EXPECT_EQ(FiringThread(repeating_), "global_timer_thread");
  }
}

TEST_F(TimerThreadTest, ARunnerOfItsOwnComesFirst) {
  const auto timer_thread = ThreadManager::GetGlobalTimerThread();
  repeating_.SetTaskRunner(starter_.task_runner());
  EXPECT_EQ(FiringThread(repeating_), "starter");
}

TEST(RepeatingTimerTest, MayBeRestartedAndDestroyedFromAnotherThreadWhileItFires) {
  const auto timer_thread = ThreadManager::GetGlobalTimerThread();
  std::weak_ptr<std::atomic<int>> last_task;
  for (int round = 0; round < 200; ++round) {
    const auto runs = std::make_shared<std::atomic<int>>();
    last_task = runs;
    const auto timer = std::make_unique<RepeatingTimer>();
    timer->Start(base::TimeDelta(), [runs] { ++*runs; });
    while (*runs < 3) std::this_thread::yield();
    timer->Stop();
    // Sets the stopped timer going again, so that its destruction at the end of the round meets a
    // live one.
    timer->Reset();
  }
  // The counter dies with the last copy of the task, which the timer thread may drop a little
  // later.
  EXPECT_TRUE(kiv_test::WaitUntil([&] { return last_task.expired(); }));
}

}  // namespace
}  // namespace kbase
