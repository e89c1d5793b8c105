/*
 * Checks how task posts and runs are tallied by thread and place, and how thread records are
 * handed on. The TaskProfiler tests replace the clock with a variable that moves only when told
 * to, so waits and run times come out exact. Records outlive their threads and belong to the
 * process, so tests that count either work on a new thread with a fresh record or run in a fresh
 * process.
 */
#include "base/profiler/tracked_objects.h"

#include <gtest/gtest.h>
#include <malloc.h>

#include <functional>
#include <set>
#include <thread>

#include "base/command_line.h"
#include "base/message_loop/run_loop.h"
#include "base/pending_task.h"
#include "base/threading/thread.h"
#include "tests/support/fresh_process.h"

namespace tracked_objects {
namespace {

using base::TimeDelta;
using base::TimeTicks;

// At namespace scope so that the clock lambda can read it without a capture.
TimeTicks g_now;

void Advance(int milliseconds) { g_now += TimeDelta::FromMilliseconds(milliseconds); }

class TaskProfiler : public testing::Test {
 protected:
  TaskProfiler() {
    // Starts above zero to stay distinct from the null time.
    g_now = TimeTicks() + TimeDelta::FromSeconds(1);
    ThreadData::Initialize();
    ThreadData::SetClockForTesting([] { return TrackedTime(g_now); });
  }
  ~TaskProfiler() override { ThreadData::SetClockForTesting(nullptr); }

  // The runs on this thread of what it has posted from `place`.
  static DeathTally RunsFrom(const Location& place) {
    // The tally for a place is found by counting a birth there, so each call raises its posted()
    // by one. The run counts are not affected.
    const DeathTally* runs = ThreadData::Get()->RunsOf(ThreadData::TallyABirthIfActive(place));
    return runs ? *runs : DeathTally();
  }

  // The test thread's record keeps what earlier tests ran from the same places, so a body that
  // counts runs gets a thread whose record starts from zero.
  static void OnAFreshRecord(const std::function<void()>& body) {
    // The temporary thread is joined at the end of this statement, so what the body captured by
    // reference stays alive while it runs.
    std::jthread([&] {
      ThreadData::InitializeThreadContext("TaskProfiler");
      body();
    });
  }
};

TEST_F(TaskProfiler, DoesNotChargeANestedLoopToTheTaskThatRunsIt) {
  OnAFreshRecord([] {
    base::MessageLoop loop;
    // Two lines make two places; on one line both tasks would share a tally.
    const Location outer = FROM_HERE;
    const Location inner = FROM_HERE;
    loop.task_runner()->PostTask(outer, [&] {
      loop.task_runner()->PostTask(inner, [] { Advance(20); });
      Advance(4);
      base::RunLoop().RunUntilIdle();
      Advance(6);
    });
    Advance(7);
    base::RunLoop().RunUntilIdle();

    // The outer task waits the 7 ms before the loop runs, and is charged 4 + 6 = 10 ms for its own
    // work. The 20 ms of the inner task, which waited 4 ms from its post, are left out.
    EXPECT_EQ(RunsFrom(outer).run_total, 1);
    EXPECT_EQ(RunsFrom(outer).run_total_ms, 10);
    EXPECT_EQ(RunsFrom(outer).wait_total_ms, 7);
    EXPECT_EQ(RunsFrom(inner).run_sample_ms, 20);
    EXPECT_EQ(RunsFrom(inner).wait_sample_ms, 4);
  });
}

TEST_F(TaskProfiler, ADelayedTaskWaitsFromWhenItWasDue) {
  OnAFreshRecord([] {
    const base::PendingTask task(
        FROM_HERE, [] {}, g_now + TimeDelta::FromMilliseconds(100));
    Advance(103);
    TaskStopwatch stopwatch;
    stopwatch.Start();
    {
      // Started but never stopped. Its destructor has to take it out of the nesting, and its 50 ms
      // are still kept out of the outer stopwatch.
      TaskStopwatch abandoned_by_an_exception;
      abandoned_by_an_exception.Start();
      Advance(50);
    }
    stopwatch.Stop();
    ThreadData::TallyRunOnNamedThreadIfTracking(task, stopwatch);
    // The task was due at 100 ms and the stopwatch started at 103, which makes a wait of 3 ms.
    EXPECT_EQ(RunsFrom(task.posted_from).wait_total_ms, 3);
    EXPECT_EQ(RunsFrom(task.posted_from).run_total_ms, 0);
  });
}

TEST_F(TaskProfiler, APlaceIsAFileNamesAddressAndALine) {
  // Separate static arrays, because the compiler may merge two equal literals into one address.
  static const char file[] = "a.cpp";
  static const char same_text[] = "a.cpp";
  const auto post = [](const char* function, const char* file_name, int line) {
    return ThreadData::TallyABirthIfActive(Location(function, file_name, line, nullptr));
  };
  const BirthTally* const tally = post("f", file, 1);
  const int posted = tally->posted();
  EXPECT_EQ(post("g", file, 1), tally);
  EXPECT_NE(post("f", file, 2), tally);
  EXPECT_NE(post("f", same_text, 1), tally);
  std::jthread([&] { EXPECT_NE(post("f", file, 1), tally); }).join();
  // Only the post from "g" was added to this tally: the function name is not part of the key,
  // while the line, the file name's address and the thread are.
  EXPECT_EQ(tally->posted(), posted + 1);
}

TEST(DeathTally, KeepsMaximaAndSamplesAndSaturatesItsCounts) {
  DeathTally tally;
  tally.Record(/*wait_ms=*/5, /*run_ms=*/9, /*random=*/7);
  // The draw of 7 leaves the first sample in place, and the 6 below lets the third run replace it.
  // That fits taking a run when the draw is a multiple of the run count: 7 mod 2 is 1, 6 mod 3 is
  // 0. The maxima ignore the draw.
  tally.Record(1, 2, 7);
  EXPECT_EQ(std::tie(tally.wait_sample_ms, tally.run_sample_ms), std::make_tuple(5, 9));
  tally.Record(3, 4, 6);
  EXPECT_EQ(std::tie(tally.wait_sample_ms, tally.run_sample_ms), std::make_tuple(3, 4));
  EXPECT_EQ(std::tie(tally.wait_max_ms, tally.run_max_ms), std::make_tuple(5, 9));

  tally.run_total = tally.sample_probability_count = tally.run_total_ms = INT32_MAX;
  // Both counts stop at INT32_MAX, while the total time wraps to INT32_MIN.
  tally.Record(0, 1, 1);
  EXPECT_EQ(std::tie(tally.run_total, tally.sample_probability_count, tally.run_total_ms),
            std::make_tuple(INT32_MAX, INT32_MAX, INT32_MIN));
}

TEST(ThreadRecords, InAFreshProcessExistOnceAThreadIsNamedAndPassBetweenUnnamedThreads) {
  kiv_test::InFreshProcess([] {
    // This name alone starts no tracking, so there is neither a tally nor a clock yet.
    base::PlatformThread::SetName("UntrackedThread");
    EXPECT_EQ(ThreadData::TallyABirthIfActive(FROM_HERE), nullptr);
    EXPECT_TRUE(ThreadData::Now().is_null());

    base::PlatformThread::SetName("first");
    // The record keeps the label it was first given.
    base::PlatformThread::SetName("second");
    EXPECT_EQ(ThreadData::Get()->thread_label(), "first");
    EXPECT_FALSE(ThreadData::Now().is_null());

    const Location place = FROM_HERE;
    for (int turn = 1; turn <= 3; ++turn) {
      // Each thread is joined before the next turn, which takes over its record along with the
      // tally; hence posted() equals the turn. The inner thread starts while the outer still holds
      // that record, so it needs a second one.
      std::jthread([&] {
        EXPECT_EQ(ThreadData::TallyABirthIfActive(place)->posted(), turn);
        EXPECT_EQ(ThreadData::Get()->thread_label(), "WorkerThread-1");
        std::jthread([] { EXPECT_EQ(ThreadData::Get()->thread_label(), "WorkerThread-2"); });
      });
    }

    const base::CommandLine command_line({"other", "profiler-timing=0"});
    base::CommandLine::SetForCurrentProcessForTesting(&command_line);
    EXPECT_TRUE(ThreadData::Now().is_null());
  });
}

TEST(ThreadRecords, StayFewWhileThousandsOfThreadsComeAndGo) {
  base::Thread resident("resident");
  ASSERT_TRUE(resident.Start());
  // Until it has its record, the resident could take the one that a room has just given back.
  ASSERT_TRUE(resident.WaitUntilThreadStarted());
  std::set<const ThreadData*> records;
  const auto come_and_go = [&](int count) {
    for (int i = 0; i < count; ++i) {
      base::Thread room("room " + std::to_string(i % 100));
      ASSERT_TRUE(room.Start());
      room.task_runner()->PostTask([&] {
        records.insert(ThreadData::Get());
        EXPECT_EQ(ThreadData::Get()->thread_label(), room.thread_name());
        // The record is reused, but a named thread starts with cleared tallies, so the count is 1
        // in every room.
        EXPECT_EQ(ThreadData::TallyABirthIfActive(FROM_HERE)->posted(), 1);
        resident.task_runner()->PostTask([] {});
      });
    }
  };
  // A first round with all 100 names lets one-time allocations happen before the heap is measured.
  come_and_go(100);
  const size_t heap_before = mallinfo2().uordblks;
  come_and_go(2000);
  // Finishes the resident's queued tasks, so that they do not count as heap growth.
  resident.Stop();
  EXPECT_EQ(records.size(), 1u);
  EXPECT_LT(mallinfo2().uordblks, heap_before + 64 * 1024);
}

}  // namespace
}  // namespace tracked_objects
