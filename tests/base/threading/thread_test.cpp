/*
 * Drives real threads through the thread wrapper and the primitives beneath it: start and stop,
 * names and priorities, signal masks, events and the lock. Tasks posted to a worker write to
 * locals of the test, which are read after Stop() has joined the thread. The event and lock tests
 * instead rely on joining their helper threads, and repeat many rounds where a fault would depend
 * on timing.
 */
#include "base/threading/thread.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "base/message_loop/message_pump_default.h"
#include "base/synchronization/lock.h"
#include "base/synchronization/waitable_event.h"
#include "base/threading/thread_id_name_manager.h"
#include "tests/support/process.h"
#include "tests/support/wait.h"

namespace base {
namespace {

TEST(ThreadTest, GoesThroughItsStatesAndCanBeStartedAgain) {
  Thread thread("worker");
  // Before a start there is nothing to wait for: the call returns false instead of blocking, and
  // Stop() has no effect.
  EXPECT_FALSE(thread.WaitUntilThreadStarted());
  EXPECT_FALSE(thread.task_runner());
  thread.Stop();

  for (int round = 0; round < 2; ++round) {
    ASSERT_TRUE(thread.Start());
    EXPECT_TRUE(thread.IsRunning());
    EXPECT_FALSE(thread.Start());
    const auto runner = thread.task_runner();
    // Holds the first task back, so the loop cannot run out while the running and stopping states
    // are being checked.
    WaitableEvent proceed(true, false);
    PlatformThreadId id = 0;
    runner->PostTask([&] {
      proceed.Wait();
      if (runner->RunsTasksOnCurrentThread()) id = PlatformThread::CurrentId();
    });
    EXPECT_TRUE(thread.WaitUntilThreadStarted());
    EXPECT_FALSE(runner->RunsTasksOnCurrentThread());

    thread.StopSoon();
    EXPECT_TRUE(thread.IsStopping());
    proceed.Signal();
    thread.Stop();
    // The id stays 0 unless the task found itself on the runner's own thread. Stop() has joined by
    // now, so reading it needs no lock, and GetThreadId() still answers for the ended thread.
    EXPECT_EQ(id, thread.GetThreadId());
    EXPECT_FALSE(thread.IsRunning());
    EXPECT_FALSE(thread.IsStopping());
    EXPECT_FALSE(thread.task_runner());
    // The runner may outlive its loop; it then refuses tasks rather than queueing them.
    EXPECT_FALSE(runner->PostTask([] {}));
  }
}

TEST(ThreadTest, StopsItselfWhileAnotherThreadWaitsForIt) {
  Thread thread("worker");
  ASSERT_TRUE(thread.Start());
  bool returned = false;
  thread.task_runner()->PostTask([&] {
    // Waits until the outer Stop() has begun, so that the inner one meets a stop already under
    // way. The inner call must return without joining, since it runs on the very thread to be
    // joined.
    EXPECT_TRUE(kiv_test::WaitUntil([&] { return thread.IsStopping(); }));
    thread.Stop();
    returned = true;
  });
  thread.Stop();
  EXPECT_TRUE(returned);
}

TEST(ThreadTest, StaysStoppedWhenTheSystemRefusesTheThread) {
  Thread thread("worker");
  Thread::Options options;
  // 1 << 50 bytes is 1 PiB, more than the system will map for a stack, so creating the thread
  // fails. The object must come out of that unstarted and still usable, as the plain Start() below
  // shows.
  options.stack_size = size_t{1} << 50;
  EXPECT_FALSE(thread.StartWithOptions(options));
  EXPECT_FALSE(thread.IsRunning());
  EXPECT_FALSE(thread.task_runner());
  EXPECT_FALSE(thread.WaitUntilThreadStarted());
  EXPECT_TRUE(thread.Start());
}

TEST(ThreadTest, TakesItsNamePumpAndPriority) {
  const std::string name = "chatroom callback thread (global)";
  MessagePump* made = nullptr;
  Thread::Options options;
  options.priority = ThreadPriority::LOWEST;
  options.message_pump_factory = [&] {
    auto pump = std::make_unique<MessagePumpDefault>();
    // The factory hands ownership over with the return value; this pointer is kept just for
    // comparing while the loop is alive.
    made = pump.get();
    return pump;
  };
  const int own_niceness = getpriority(PRIO_PROCESS, 0);
  Thread thread(name);
  ASSERT_TRUE(thread.StartWithOptions(options));
  thread.task_runner()->PostTask([&] {
    EXPECT_TRUE(MessageLoop::current()->IsType(MessageLoop::TYPE_CUSTOM));
    EXPECT_EQ(MessageLoop::current()->pump(), made);
    EXPECT_EQ(ThreadIdNameManager::GetInstance()->GetName(PlatformThread::CurrentId()), name);
    // Linux keeps 15 characters of a thread name, which cuts this one after "callba". The name
    // manager holds the full text.
    EXPECT_THAT(kiv_test::ThreadNames(), testing::Contains("chatroom callba"));
    // On Linux niceness belongs to the thread, and 19 is its upper limit: a start from 0 gives 10,
    // a start from 12 gives 19 and not 22.
    EXPECT_EQ(getpriority(PRIO_PROCESS, 0), std::min(own_niceness + 10, 19));
  });
  thread.Stop();
  EXPECT_STREQ(ThreadIdNameManager::GetInstance()->GetName(thread.GetThreadId()), "");
  EXPECT_EQ(getpriority(PRIO_PROCESS, 0), own_niceness);
}

bool IsBlocked(int signal_number) {
  sigset_t mask;
  // With a null set the call changes nothing and just reports the calling thread's mask.
  pthread_sigmask(SIG_BLOCK, nullptr, &mask);
  return sigismember(&mask, signal_number) == 1;
}

TEST(ThreadTest, LeavesSignalsToTheHost) {
  // With the default action, writing to a pipe that has no reader would end the process. The write
  // in the task returns -1 only because the worker has the signal blocked.
  signal(SIGPIPE, SIG_DFL);
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  close(ends[0]);
  Thread thread("worker");
  ASSERT_TRUE(thread.Start());
  // Blocking signals for the new thread must not leave them blocked in the thread that started it.
  EXPECT_FALSE(IsBlocked(SIGTERM));
  thread.task_runner()->PostTask([&] {
    for (const int hosts : {SIGINT, SIGTERM, SIGCHLD, SIGALRM, SIGUSR1})
      EXPECT_TRUE(IsBlocked(hosts));
    // Faults must stay deliverable: a blocked SIGSEGV raised by a bad access kills the process
    // without running its handler.
    EXPECT_FALSE(IsBlocked(SIGSEGV));
    EXPECT_EQ(write(ends[1], "x", 1), -1);
  });
  thread.Stop();
  close(ends[1]);
}

TEST(ThreadIdNameManagerTest, KeepsTheNameOfAThreadThatReusedAnId) {
  ThreadIdNameManager names;
  names.RegisterThread(1, 7);
  names.RegisterThread(2, 7);
  names.SetName(7, "newer");
  names.SetName(8, "newer");
  // Handle 1 no longer owns id 7, which handle 2 took over, so its late removal must not take the
  // newer name away.
  names.RemoveName(1, 7);
  EXPECT_STREQ(names.GetName(7), "newer");
  // This compares pointers, not text: equal names share one stored string.
  EXPECT_EQ(names.GetName(7), names.GetName(8));
}

TEST(WaitableEventTest, OnlyAManualResetEventStaysSignalled) {
  for (const bool manual_reset : {false, true}) {
    WaitableEvent event(manual_reset, false);
    EXPECT_FALSE(event.TimedWait(TimeDelta::Min()));
    std::jthread signaller([&] { event.Signal(); });
    EXPECT_TRUE(event.TimedWait(TimeDelta::Max()));
    // A zero timeout polls. The wait above has used up the signal of an automatic event, while a
    // manual one keeps it until Reset().
    EXPECT_EQ(event.TimedWait(TimeDelta()), manual_reset);
    event.Reset();
    EXPECT_FALSE(event.TimedWait(TimeDelta::FromMilliseconds(1)));
  }
}

TEST(WaitableEventTest, LosesNoSignalInAQuickExchange) {
  constexpr int kRounds = 20000;
  WaitableEvent ping(false, false), pong(false, false);
  std::jthread other([&] {
    for (int i = 0; i < kRounds; ++i) {
      ping.Wait();
      pong.Signal();
    }
  });
  for (int i = 0; i < kRounds; ++i) {
    ping.Signal();
    // Both events reset themselves, so each round passes exactly one signal each way. A lost one
    // would leave both sides waiting, and the timeout turns that into a failure.
    ASSERT_TRUE(pong.TimedWait(TimeDelta::FromSeconds(10))) << "round " << i;
  }
}

TEST(WaitableEventTest, ReleasesEveryWaiterOfAManualResetEvent) {
  WaitableEvent event(true, false);
  std::atomic<int> released = 0;
  {
    std::vector<std::jthread> waiters;
    for (int i = 0; i < 4; ++i)
      waiters.emplace_back([&] {
        event.Wait();
        ++released;
      });
    // Waiters may arrive before or after this call; the event stays signalled, so both kinds get
    // through. Leaving the block joins them before the count is read.
    event.Signal();
  }
  EXPECT_EQ(released, 4);
}

TEST(WaitableEventTest, AReleasedWaiterMayDestroyTheEventAtOnce) {
  for (int i = 0; i < 2000; ++i) {
    auto event = std::make_unique<WaitableEvent>(false, false);
    // Signal() may still be returning when the main thread deletes the event, so it must not touch
    // the event once the waiter can go on.
    std::jthread signaller([raw = event.get()] { raw->Signal(); });
    event->Wait();
    event.reset();
  }
}

TEST(LockTest, ItsOwnerMayTakeItAgainAndNobodyElseMeanwhile) {
  Lock lock;
  lock.Acquire();
  ASSERT_TRUE(lock.Try());
  lock.Acquire();
  // The attempt needs a thread of its own, because the owner's Try() would succeed. Three
  // acquisitions need three releases before another thread gets in.
  const auto triedElsewhere = [&] {
    bool taken = true;
    std::jthread([&] {
      taken = lock.Try();
      if (taken) lock.Release();
    }).join();
    return taken;
  };
  for (int held = 3; held > 0; --held) {
    EXPECT_FALSE(triedElsewhere()) << held << " times held";
    lock.Release();
  }
  EXPECT_TRUE(triedElsewhere());
}

TEST(LockTest, KeepsOutEveryOtherThreadWhetherItSpinsOrSleeps) {
  constexpr int kThreads = 4;
  constexpr int kRounds = 50'000;
  Lock lock;
  int64_t counted = 0;  // Unguarded apart from the lock.
  std::atomic<int> inside = 0;
  std::atomic<bool> overlapped = false;
  {
    std::vector<std::jthread> threads;
    for (int t = 0; t < kThreads; ++t) {
      threads.emplace_back([&, t] {
        for (int i = 0; i < kRounds; ++i) {
          // Declared first, so the lock is released after the count of holders has gone down
          // again.
          AutoLock held(lock);
          if (inside.fetch_add(1) != 0) overlapped = true;
          // A plain increment: two threads inside at once could lose an update and leave the total
          // below 4 * 50000 = 200000.
          ++counted;
          // Some holders stay long enough for the others to give up spinning and sleep.
          if (i % 1000 == t) std::this_thread::sleep_for(std::chrono::microseconds(200));
          inside.fetch_sub(1);
        }
      });
    }
  }
  EXPECT_FALSE(overlapped);
  EXPECT_EQ(counted, int64_t{kThreads} * kRounds);
}

}  // namespace
}  // namespace base
