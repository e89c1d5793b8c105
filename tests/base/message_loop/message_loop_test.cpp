/*
 * Drives a message loop on the test's own thread, once per pump type, and reads the order of
 * events from a string that the tasks append to. The parameterised tests cover timing, wake-ups
 * from another thread, nested runs, and what happens to queued tasks when the loop is destroyed.
 * Two plain tests at the end look at the parts beneath the loop: the incoming queue with a
 * counting pump, and the ordering of pending tasks.
 */
#include "base/message_loop/message_loop.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "base/message_loop/incoming_task_queue.h"
#include "base/message_loop/run_loop.h"
#include "base/pending_task.h"
#include "base/threading/thread.h"
#include "tests/support/on_release.h"

namespace base {
namespace {

using kiv_test::OnRelease;

constexpr TimeDelta Ms(int count) { return TimeDelta::FromMilliseconds(count); }

class MessageLoopTest : public testing::TestWithParam<MessageLoop::Type> {
 protected:
  Closure Note(char mark) {
    return [this, mark] { log_ += mark; };
  }
  // The mark is logged when the task is destroyed, not when it runs. A run would add "ran" and so
  // spoil the expected string.
  Closure NoteRelease(char mark) {
    return [this, token = OnRelease(Note(mark))] { log_ += "ran"; };
  }

  // Declared before the loop and therefore destroyed after it, because tasks released by the
  // loop's destructor may still write here.
  std::string log_;
  std::optional<MessageLoop> loop_{GetParam()};
  const std::shared_ptr<SingleThreadTaskRunner> runner_ = loop_->task_runner();
};

INSTANTIATE_TEST_SUITE_P(Pumps, MessageLoopTest,
                         testing::Values(MessageLoop::TYPE_DEFAULT, MessageLoop::TYPE_IO));

TEST_P(MessageLoopTest, RunsImmediateTasksInOrderAndDelayedOnesWhenDue) {
  RunLoop run;
  const TimeTicks start = TimeTicks::Now();
  // Adding the largest delay to the present time must not overflow into the past, or 'x' would
  // show up in the log. The delays of -5 and 0 below count as immediate, so 'b' and 'c' follow 'a'
  // in posting order.
  runner_->PostDelayedTask(Note('x'), TimeDelta::Max());
  runner_->PostTask(Note('a'));
  runner_->PostDelayedTask(Note('b'), Ms(-5));
  runner_->PostDelayedTask(Note('c'), TimeDelta());
  runner_->PostDelayedTask(Note('d'), Ms(10));
  runner_->PostDelayedTask(run.QuitClosure(), Ms(40));
  run.Run();
  EXPECT_EQ(log_, "abcd");
  EXPECT_GE(TimeTicks::Now() - start, Ms(40));
}

TEST_P(MessageLoopTest, SleepsThroughFractionsOfAMillisecond) {
  constexpr int kWaits = 300;
  constexpr TimeDelta kDelay = TimeDelta::FromMicroseconds(900);
  const ThreadTicks start = ThreadTicks::Now();
  for (int i = 0; i < kWaits; ++i) {
    RunLoop run;
    runner_->PostDelayedTask(run.QuitClosure(), kDelay);
    run.Run();
  }
  // The waits take at least 270 ms of real time, and the thread may use less than 135 ms of
  // processor time. A pump that spun through the part below a millisecond would use nearly all of
  // it.
  EXPECT_LT(ThreadTicks::Now() - start, kDelay * kWaits / 2);
}

TEST_P(MessageLoopTest, NeverMissesAWakeUpFromAnotherThread) {
  Thread other("other");
  ASSERT_TRUE(other.Start());
  for (int i = 0; i < 1000; ++i) {
    RunLoop run;
    // The reply arrives from the other thread just as this loop may be going to sleep. A lost
    // wake-up shows as a hang, not as a failed expectation.
    ASSERT_TRUE(other.task_runner()->PostTaskAndReply(
        FROM_HERE, [] {}, run.QuitClosure()));
    run.Run();
  }
}

TEST_P(MessageLoopTest, HoldsNonNestableTasksBackUntilTheNestedRunEnds) {
  runner_->PostTask([this] {
    // 'n' is posted ahead of 'a', yet the nested run passes over it, and it runs only after the
    // bar is logged.
    runner_->PostNonNestableDelayedTask(FROM_HERE, Note('n'), TimeDelta());
    runner_->PostTask(Note('a'));
    RunLoop().RunUntilIdle();
    log_ += '|';
  });
  RunLoop().RunUntilIdle();
  EXPECT_EQ(log_, "a|n");
}

TEST_P(MessageLoopTest, AnOuterRunQuitsOnlyAfterTheNestedOne) {
  RunLoop outer;
  runner_->PostTask([&] {
    // This quit runs inside the nested loop but is meant for the outer one. The nested run goes on
    // to 'a', and the outer run then ends before it reaches 'x'.
    runner_->PostTask(outer.QuitClosure());
    runner_->PostTask(Note('a'));
    RunLoop().RunUntilIdle();
    runner_->PostTask(Note('x'));
  });
  outer.Run();
  EXPECT_EQ(log_, "a");
}

TEST_P(MessageLoopTest, DestroysWhatIsLeftInRunningOrderAndThenRefusesPosts) {
  struct Observer : MessageLoop::DestructionObserver {
    void WillDestroyCurrentMessageLoop() override { action.Run(); }
    Closure action;
  } observer;
  // Runs after the queued tasks are gone, since 'o' follows "abcde" in the log. What the observer
  // posts is still accepted, then destroyed without running, which gives the 'l'.
  observer.action = [this] {
    log_ += 'o';
    runner_->PostTask(NoteRelease('l'));
  };
  loop_->AddDestructionObserver(&observer);
  runner_->PostDelayedTask(NoteRelease('d'), TimeDelta::FromHours(2));
  runner_->PostDelayedTask(NoteRelease('c'), TimeDelta::FromHours(1));
  runner_->PostTask(NoteRelease('a'));
  // Releasing this task, between 'a' and 'b', posts 'e'. That joins the end, so the log gets 'e'
  // after the delayed tasks 'c' (one hour) and 'd' (two hours).
  runner_->PostTask([token = OnRelease([this] { runner_->PostTask(NoteRelease('e')); })] {});
  runner_->PostTask(NoteRelease('b'));
  loop_.reset();
  EXPECT_EQ(log_, "abcdeol");

  EXPECT_FALSE(
      runner_->PostTask([token = OnRelease([this] { runner_->PostTask(NoteRelease('r')); })] {}));
  EXPECT_EQ(log_.back(), 'r');
  EXPECT_FALSE(runner_->RunsTasksOnCurrentThread());
  EXPECT_FALSE(MessageLoop::current());
  EXPECT_FALSE(ThreadTaskRunnerHandle::Get());
}

TEST_P(MessageLoopTest, EndsEvenIfDestroyedTasksPostForEver) {
  int posts = 0;
  std::function<void()> post = [&] {
    ++posts;
    // Each destroyed task posts its successor, so the loop's destructor has to give up at some
    // point. The handle check then ends the chain: without it, each refused post would destroy its
    // task at once and recurse without end.
    if (ThreadTaskRunnerHandle::Get()) runner_->PostTask([token = OnRelease(post)] {});
  };
  post();
  loop_.reset();
  EXPECT_GE(posts, 100);
}

TEST_P(MessageLoopTest, RefusesEmptyTasksAndSurvivesThrowingOnes) {
  EXPECT_FALSE(runner_->PostTask(std::function<void()>()));
  // The error output names the line of the post, so the throwing task has to be posted on the very
  // next line.
  const int line = __LINE__ + 1;
  runner_->PostTask([] { throw std::runtime_error("broken"); });
  runner_->PostTask(Note('a'));
  testing::internal::CaptureStderr();
  RunLoop().RunUntilIdle();
  EXPECT_TRUE(testing::internal::GetCapturedStderr().ends_with(
      "message_loop_test.cpp:" + std::to_string(line) + " threw: broken\n"));
  EXPECT_EQ(log_, "a");
}

TEST(IncomingTaskQueueTest, WakesThePumpOncePerBatchAndCountsShortDelays) {
  struct CountingPump : MessagePump {
    void Run(Delegate*) override {}
    void Quit() override {}
    void ScheduleWork() override { ++wake_ups; }
    void ScheduleDelayedWork(const TimeTicks&) override {}
    int wake_ups = 0;
  } pump;
  internal::IncomingTaskQueue queue;
  const auto post = [&](int delay) {
    queue.AddToIncomingQueue(
        FROM_HERE, [] {}, Ms(delay), true);
  };
  const auto reload = [&] {
    internal::TaskQueue batch;
    return queue.ReloadWorkQueue(&batch);
  };

  post(0);
  queue.StartScheduling(&pump);
  post(31);
  post(32);
  // Of the delays 0, 31 and 32 ms just one counts as short, which puts the limit between 31 and
  // 32. The post that follows wakes nobody, because the loop has not yet found the queue empty.
  EXPECT_EQ(reload(), 1);
  post(0);
  EXPECT_EQ(pump.wake_ups, 1);

  reload();
  reload();  // Finds nothing, so the loop will sleep.
  post(0);
  EXPECT_EQ(pump.wake_ups, 2);
}

TEST(PendingTaskTest, EqualTimesKeepPostingOrderAcrossTheWrap) {
  const auto task = [](int64_t time, uint32_t sequence) {
    PendingTask pending(
        Location(), [] {}, TimeTicks::FromInternalValue(time));
    pending.sequence_num = sequence;
    return pending;
  };
  // The later task compares as less, so a max-heap such as std::priority_queue yields the earliest
  // one first.
  EXPECT_TRUE(task(2, 0) < task(1, 1));
  // At equal times the higher sequence number is the later one, even across the wrap: 0xFFFFFFFF +
  // 1 is 0 and still counts as later. The middle value catches a comparison of the numbers as
  // signed integers.
  for (const uint32_t first : {0U, 0x7FFFFFFFU, 0xFFFFFFFFU}) {
    EXPECT_TRUE(task(1, first + 1) < task(1, first));
    EXPECT_FALSE(task(1, first) < task(1, first + 1));
  }
}

}  // namespace
}  // namespace base
