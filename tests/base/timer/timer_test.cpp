/*
 * Tests timers without waiting, by swapping the thread's task runner for one that records what is
 * posted. A test then runs the recorded tasks by index, early or after they were abandoned, and
 * looks at the run count and the requested delays. The last test uses a real message loop to cover
 * a timer that lives longer than its loop.
 */
#include "base/timer/timer.h"

#include <gtest/gtest.h>

#include <vector>

#include "base/message_loop/message_loop.h"
#include "base/message_loop/run_loop.h"

namespace base {
namespace {

constexpr TimeDelta kHour = TimeDelta::FromHours(1);
constexpr TimeDelta kMoment = TimeDelta::FromMicroseconds(1);

// Keeps what is posted, for the test to run whenever it likes.
struct RecordingRunner : SingleThreadTaskRunner {
  bool PostDelayedTask(const Location&, Closure task, TimeDelta delay) override {
    tasks.push_back(std::move(task));
    delays.push_back(delay);
    return true;
  }
  bool PostNonNestableDelayedTask(const Location&, Closure, TimeDelta) override { return false; }
  bool RunsTasksOnCurrentThread() const override { return true; }
  // The task is moved out first, because running it may append to the vector or clear it. Its
  // emptied entry stays, so later indexes do not shift.
  void RunTask(size_t index) { Closure(std::move(tasks.at(index))).Run(); }

  std::vector<Closure> tasks;
  std::vector<TimeDelta> delays;
};

class TimerTest : public testing::Test {
 protected:
  const std::shared_ptr<RecordingRunner> runner_ = std::make_shared<RecordingRunner>();
  // Must follow runner_, from which it is built; it makes that runner the current one for timers
  // that are given none.
  const ThreadTaskRunnerHandle handle_{runner_};
  int runs_ = 0;
  const Closure count_ = [this] { ++runs_; };
};

TEST_F(TimerTest, ALaterStartReusesTheQueuedTaskWhichPostsTheRemainder) {
  OneShotTimer timer;
  timer.Start(kMoment, count_);
  timer.Stop();
  // The queued task is due before the new deadline, so it is kept. When run it finds itself too
  // early and posts a second task for the time left.
  timer.Start(kHour, count_);
  timer.Reset();
  ASSERT_EQ(runner_->tasks.size(), 1U);

  runner_->RunTask(0);
  EXPECT_EQ(runs_, 0);
  EXPECT_GT(runner_->delays.at(1), TimeDelta::FromMinutes(58));
  // No hour has passed: a task posted for the current deadline counts as due without another look
  // at the clock.
  runner_->RunTask(1);
  EXPECT_EQ(runs_, 1);
  EXPECT_FALSE(timer.IsRunning());
  EXPECT_EQ(timer.GetCurrentDelay(), kHour);

  timer.Reset();
  EXPECT_FALSE(timer.IsRunning());
}

TEST_F(TimerTest, AnEarlierStartAbandonsTheQueuedTask) {
  OneShotTimer timer;
  timer.Start(kHour, count_);
  // The task queued for an hour ahead would come too late, so a second one is posted and the first
  // does nothing when it runs.
  timer.Start(kMoment, count_);
  runner_->RunTask(0);
  EXPECT_EQ(runs_, 0);
  EXPECT_TRUE(timer.IsRunning());
  runner_->RunTask(1);
  EXPECT_EQ(runs_, 1);
}

TEST_F(TimerTest, ATaskQueuedOnAnotherRunnerIsNotReused) {
  const auto other = std::make_shared<RecordingRunner>();
  OneShotTimer timer;
  timer.Start(kMoment, count_);
  timer.SetTaskRunner(other);
  timer.Start(kHour, count_);
  runner_->RunTask(0);
  EXPECT_EQ(runs_, 0);
  other->RunTask(0);
  EXPECT_EQ(runs_, 1);
}

TEST_F(TimerTest, ARepeatingTimerIsArmedBeforeItsTaskRunsAndKeepsItOverStop) {
  auto timer = std::make_unique<RepeatingTimer>();
  timer->Start(kHour, [&] {
    // The next task is already queued when the callback runs. That lets the callback delete the
    // timer, as the second run does, and leaves task 3 to find no timer.
    EXPECT_EQ(runner_->delays.back(), kHour);
    EXPECT_TRUE(runner_->tasks.back());
    if (++runs_ == 2) timer.reset();
  });
  runner_->RunTask(0);
  timer->Stop();
  runner_->RunTask(1);
  EXPECT_EQ(runs_, 1);

  timer->Reset();
  runner_->RunTask(2);
  EXPECT_FALSE(timer);
  runner_->RunTask(3);
  EXPECT_EQ(runs_, 2);
}

TEST_F(TimerTest, ATaskMayHoldTheLastReferenceToItsTimer) {
  const Callback<void(Timer&)> endings[] = {
      [](Timer& timer) { timer.Stop(); },
      [](Timer& timer) { timer.Start(kHour, [] {}); },
      [this](Timer&) { runner_->RunTask(runner_->tasks.size() - 1); },
      [this](Timer&) { runner_->tasks.clear(); },
  };
  for (const auto& end : endings) {
    auto timer = std::make_shared<OneShotTimer>();
    const std::weak_ptr<OneShotTimer> weak = timer;
    Timer& alive = *timer;
    // The callback now holds the last reference to the timer that holds the callback. Stopping,
    // restarting, running or dropping the queued task must each break this cycle without using the
    // timer after its end.
    alive.Start(kHour, [owner = std::move(timer)] {});
    end.Run(alive);
    EXPECT_TRUE(weak.expired());
  }
}

TEST(TimerLoopTest, IsStoppedWithoutALiveLoop) {
  RepeatingTimer timer;
  timer.Start(kHour, [] {});
  // Without a loop the timer does not start, yet it keeps its task and delay, so Reset() can start
  // it once a loop exists.
  EXPECT_FALSE(timer.IsRunning());
  {
    MessageLoop loop;
    timer.Reset();
    RunLoop().RunUntilIdle();
    EXPECT_TRUE(timer.IsRunning());
  }
  // Destroying the loop destroys the queued task, and the timer must notice that it will not fire
  // any more.
  EXPECT_FALSE(timer.IsRunning());
  timer.Reset();
  EXPECT_FALSE(timer.IsRunning());
}

}  // namespace
}  // namespace base
