/*
 * Runs tasks on real threads that are reached by number, and checks order, refusal, replies and
 * the end of a thread. Results come back through an Inbox where threads overlap, or through plain
 * variables that are read after Stop. Many tests reuse kNumber, which works because a number
 * becomes free when its thread ends. Later tests cover the shared timer thread, exit with busy
 * threads, callbacks tied to a flag, and free disk space.
 */
#include "extension/thread/thread_manager.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <thread>

#include "base/message_loop/run_loop.h"
#include "base/synchronization/waitable_event.h"
#include "extension/callback/weak_callback.h"
#include "extension/memory/singleton.h"
#include "extension/timer/timer.h"
#include "tests/support/files.h"
#include "tests/support/on_release.h"
#include "tests/support/process.h"
#include "tests/support/wait.h"

namespace kbase {
namespace {

using base::TimeDelta;
using kiv_test::Inbox;
using kiv_test::OnRelease;
using testing::ElementsAre;

constexpr int64_t kNumber = 1002;

// The caller holds the returned pointer for as long as the number is needed.
std::shared_ptr<FrameworkThread> StartThread(int64_t number, const std::string& name = "numbered") {
  auto thread = CreateFrameworkThread(number, name);
  EXPECT_TRUE(thread->Start());
  return thread;
}

std::string CurrentThreadName() { return base::MessageLoop::current()->thread_name(); }

TEST(ThreadManagerTest, RunsEveryPostersTasksOnceAndInOrder) {
  constexpr int kPosters = 8;
  constexpr int kTasksEach = 100000;
  std::array<int, kPosters> next{};
  int out_of_order = 0;
  const auto thread = StartThread(kNumber);

  std::vector<std::jthread> posters;
  for (int& expected : next) {
    // Capturing the loop reference binds each poster to its own element of next, not to a variable
    // that changes with the loop.
    posters.emplace_back([&] {
      for (int i = 0; i < kTasksEach; ++i) {
        // The counters need no lock, as the tasks all run on the one numbered thread. A task that
        // is lost, repeated or overtaken makes the element differ from its i.
        ASSERT_TRUE(ThreadManager::PostTask(kNumber, [&, i] { out_of_order += expected++ != i; }));
      }
    });
  }
  // Joins the posters, so that every post has been made before Stop is called.
  posters.clear();
  thread->Stop();
  EXPECT_THAT(next, testing::Each(kTasksEach));
  EXPECT_EQ(out_of_order, 0);
}

TEST(ThreadManagerTest, StopRunsWhatWasQueuedAndDropsWhatIsNotDue) {
  const auto thread = CreateFrameworkThread(kNumber, "numbered");
  // The second round shows that the same object can start again and take its number back.
  for (int round = 0; round < 2; ++round) {
    std::string log;
    ASSERT_TRUE(thread->Start());
    // The token logs when the closure holding it is destroyed. "dropped" without "late," therefore
    // means that the task was thrown away and not run.
    EXPECT_TRUE(ThreadManager::PostDelayedTask(
        kNumber, [&, token = OnRelease([&] { log += "dropped"; })] { log += "late,"; },
        TimeDelta::FromHours(1)));
    // Waiting for IsStopping makes sure that the follow-up is posted while Stop is already under
    // way. With no delay it is due at once, so it still runs, behind "second,".
    ThreadManager::PostTask(kNumber, [&] {
      EXPECT_TRUE(kiv_test::WaitUntil([&] { return thread->IsStopping(); }));
      log += "first,";
      ThreadManager::PostDelayedTask([&] { log += "follow-up,"; }, TimeDelta());
    });
    ThreadManager::PostTask(kNumber, [&] { log += "second,"; });
    thread->Stop();
    EXPECT_EQ(log, "first,second,follow-up,dropped");
    EXPECT_FALSE(ThreadManager::PostTask(kNumber, [] {}));
  }
}

TEST(ThreadManagerTest, APostThatCannotRunAnswersFalse) {
  const auto thread = StartThread(kNumber);
  EXPECT_FALSE(ThreadManager::PostTask(kNumber + 1, [] {}));
  EXPECT_FALSE(ThreadManager::PostTask(kNumber, std::function<void()>()));
  // This thread has no loop.
  EXPECT_FALSE(ThreadManager::PostDelayedTask([] {}, TimeDelta()));
  // The number is valid here, but the calling thread has no loop on which a reply could run.
  EXPECT_FALSE(ThreadManager::PostTaskAndReply(
      kNumber, [] {}, [] {}));

  const auto runner = thread->task_runner();
  EXPECT_TRUE(PostTaskToRunner(runner, FROM_HERE, [] {}));
  thread->Stop();
  // The runner may be held longer than its thread; posting to it then answers false.
  EXPECT_FALSE(PostTaskToRunner(runner, FROM_HERE, [] {}));
  EXPECT_FALSE(PostDelayedTaskToRunner(
      nullptr, FROM_HERE, [] {}, TimeDelta()));
}

TEST(ThreadManagerTest, TheFirstThreadKeepsANumber) {
  Inbox<std::string> names;
  const auto first = StartThread(0, "first");
  // The second thread starts although the number is taken, and its end must not remove the first
  // one's entry.
  StartThread(0, "second")->Stop();
  ASSERT_TRUE(ThreadManager::PostTask(0, [&] { names.Push(CurrentThreadName()); }));
  EXPECT_EQ(names.Pop(), "first");
}

TEST(ThreadManagerTest, RegistrationsAreCountedAndEndWithTheThread) {
  EXPECT_FALSE(ThreadManager::RegisterThread(kNumber));
  FrameworkThread thread("manual");
  // Registration applies to the calling thread, so these checks run on the new thread itself.
  thread.SetInitCallback([] {
    EXPECT_FALSE(ThreadManager::UnregisterThread());
    EXPECT_FALSE(ThreadManager::RegisterThread(-1));
    EXPECT_TRUE(ThreadManager::RegisterThread(kNumber));
    EXPECT_TRUE(ThreadManager::RegisterThread(kNumber));
    EXPECT_FALSE(ThreadManager::RegisterThread(kNumber + 1));
    // Two registrations less one leave the number held, and the end of the thread clears the
    // remaining one.
    EXPECT_TRUE(ThreadManager::UnregisterThread());
  });
  ASSERT_TRUE(thread.Start() && thread.WaitUntilThreadStarted());
  EXPECT_TRUE(ThreadManager::GetTaskRunner(kNumber));
  thread.Stop();
  EXPECT_FALSE(ThreadManager::GetTaskRunner(kNumber));
}

TEST(ThreadManagerTest, RepliesOnTheCallersLoopAfterReleasingTheTask) {
  const auto worker = StartThread(kNumber, "worker");
  base::MessageLoop loop;
  loop.set_thread_name("caller");
  base::RunLoop run;
  Inbox<std::string> steps;
  const auto note = [&](const std::string& step) {
    steps.Push(step + " on " + CurrentThreadName());
  };
  // The token belongs to the task's closure. Its release on the caller, ahead of the reply, shows
  // that objects captured by a task end on the thread that posted it.
  ASSERT_TRUE(ThreadManager::PostTaskAndReply(
      kNumber, [&, token = OnRelease([&] { note("release"); })] { note("task"); },
      [&] {
        note("reply");
        run.Quit();
      }));
  run.Run();
  EXPECT_THAT(steps.Drain(), ElementsAre("task on worker", "release on caller", "reply on caller"));
}

TEST(ThreadManagerTest, AThreadDestroyedByItsOwnTaskFreesItsNumberAndDrains) {
  Inbox<std::string> steps;
  base::WaitableEvent all_posted(true, false);
  auto thread = StartThread(kNumber, "self-ending");
  const auto runner = thread->task_runner();
  // The closure takes over the last pointer to the thread that runs it. The runner was fetched
  // earlier, because thread is empty after the move.
  runner->PostTask([&, last_owner = std::move(thread)]() mutable {
    // Holds the task back until "drained" is queued; otherwise the thread could be gone before
    // that post.
    all_posted.Wait();
    last_owner.reset();
    steps.Push(ThreadManager::GetTaskRunner(kNumber) ? "number held" : "number free");
  });
  runner->PostTask([&] { steps.Push("drained"); });
  all_posted.Signal();
  EXPECT_THAT(steps.Take(2), ElementsAre("number free", "drained"));
  // No one is left to join the thread, so its end is seen by its name leaving the process's list.
  EXPECT_TRUE(kiv_test::WaitUntil(
      [] { return std::ranges::count(kiv_test::ThreadNames(), "self-ending") == 0; }));
}

TEST(ThreadManagerTest, ACleanupCallbackMayDestroyItsThread) {
  Inbox<bool> cleaned;
  auto thread = std::make_shared<FrameworkThread>("self-owned");
  // The callback resets this very variable from the other thread, so the test does not touch it
  // again after posting the stop.
  thread->SetCleanupCallback([&] {
    thread.reset();
    cleaned.Push(true);
  });
  ASSERT_TRUE(thread->Start());
  thread->task_runner()->PostTask([&] { thread->Stop(); });
  cleaned.Pop();
  EXPECT_TRUE(kiv_test::WaitUntil(
      [] { return std::ranges::count(kiv_test::ThreadNames(), "self-owned") == 0; }));
  // One value was taken above; a second would mean that the callback ran twice.
  EXPECT_TRUE(cleaned.empty());
}

TEST(ThreadManagerTest, TheTimerThreadLivesWhileItIsHeld) {
  EXPECT_FALSE(ThreadManager::GetGlobalTimerTaskRunner());
  auto first = ThreadManager::GetGlobalTimerThread();
  EXPECT_EQ(first, ThreadManager::GetGlobalTimerThread());
  EXPECT_EQ(first->task_runner(), ThreadManager::GetGlobalTimerTaskRunner());

  // A thread told to stop is not handed out again, even while someone still holds it.
  first->StopSoon();
  auto second = ThreadManager::GetGlobalTimerThread();
  // Letting go of the old thread must leave its successor's runner in place.
  first.reset();
  EXPECT_TRUE(second->IsRunning());
  EXPECT_EQ(second->task_runner(), ThreadManager::GetGlobalTimerTaskRunner());
  second.reset();
  EXPECT_FALSE(ThreadManager::GetGlobalTimerTaskRunner());
}

TEST(ThreadManagerDeathTest, TheProcessMayExitWhileThreadsAreBusy) {
  // The singleton itself holds the manager and both threads, so no scope ends them before the
  // process exits.
  struct Library : Singleton<Library> {
    std::shared_ptr<base::AtExitManager> at_exit = GetSharedAtExitManager();
    std::shared_ptr<FrameworkThread> timers = ThreadManager::GetGlobalTimerThread();
    std::shared_ptr<FrameworkThread> worker = StartThread(kNumber);
    RepeatingTimer timer;
    base::WaitableEvent busy{true, false};
  };
  const auto exit_without_clean_up = [] {
    // The timer thread posts to the worker, whose task sets the event. Once Wait returns, both
    // threads have been at work, and the timer keeps firing during exit.
    Library::GetInstance()->timer.Start(TimeDelta(), [] {
      ThreadManager::PostTask(kNumber, [] { Library::GetInstance()->busy.Signal(); });
    });
    Library::GetInstance()->busy.Wait();
    exit(0);
  };
  EXPECT_EXIT(exit_without_clean_up(), testing::ExitedWithCode(0), "");
}

TEST(WeakCallbackTest, RunsOnlyWhileItsFlagLives) {
  base::MessageLoop loop;
  std::string log;
  WeakCallbackFlag flag;
  loop.task_runner()->PostTask(flag.ToWeakCallback([&] { log += "invalidated,"; }));
  flag.InvalidateWeakCallbacks();
  loop.task_runner()->PostTask(flag.ToWeakCallback([&] { log += "renewed"; }));
  // The flag's copy is a temporary that ends with this statement, so its callback is dead before
  // the loop runs, though the original flag lives on.
  loop.task_runner()->PostTask(
      WeakCallbackFlag(flag).ToWeakCallback([&] { log += ",owner gone"; }));
  base::RunLoop().RunUntilIdle();
  EXPECT_EQ(log, "renewed");

  const std::function<int(int)> twice = flag.ToWeakCallback([](int n) { return 2 * n; });
  EXPECT_EQ(twice(4), 8);
  flag.InvalidateWeakCallbacks();
  // A callback with a result returns zero once its flag is invalidated.
  EXPECT_EQ(twice(4), 0);
}

TEST(FreeDiskSpaceTest, AsksTheParentFolder) {
  const kiv_test::TempDir folder;
  // One missing level is answered for by the existing parent; with two missing levels the parent
  // is absent too, and the result is 0.
  EXPECT_GT(GetFreeDiskSpaceMB(folder / "missing"), 0);
  EXPECT_EQ(GetFreeDiskSpaceMB(folder / "missing/below"), 0);
  EXPECT_EQ(GetFreeDiskSpaceMB(""), 0);
}

}  // namespace
}  // namespace kbase
