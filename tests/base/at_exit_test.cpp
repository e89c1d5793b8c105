/*
 * Checks the order in which exit tasks run, and that a lazily built object is released with its
 * manager. Tasks append their marks to one string, so the string is the order in which they ran.
 */
#include "base/at_exit.h"

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/lazy_instance.h"

namespace base {
namespace {

class AtExitTest : public testing::Test {
 protected:
  void Register(char mark) {
    AtExitManager::RegisterTask([this, mark] { log_ += mark; });
  }

  std::string log_;
};

TEST_F(AtExitTest, RunsTheNewestManagersStepsLastFirst) {
  // No manager exists yet, so this mark must never show up in the log.
  Register('x');
  {
    const AtExitManager outer;
    Register('o');
    const AtExitManager inner;
    Register('a');
    AtExitManager::RegisterTask([this] {
      std::thread([this] { Register('n'); }).join();
      log_ += 'b';
    });
    // Only the inner manager's tasks run. 'b' registers 'n' from another thread during the pass,
    // and 'n' still comes before the older 'a'.
    AtExitManager::ProcessCallbacksNow();
    EXPECT_EQ(log_, "bna");
    Register('i');
  }
  // Locals end in reverse order: inner runs 'i', then outer runs 'o'.
  EXPECT_EQ(log_, "bnaio");
}

TEST_F(AtExitTest, AStepMayDestroyItsManager) {
  std::optional<AtExitManager> manager(std::in_place);
  Register('a');
  // Destroys the manager in the middle of its own pass; the older 'a' must still run, once.
  AtExitManager::RegisterTask([&] { manager.reset(); });
  AtExitManager::ProcessCallbacksNow();
  EXPECT_EQ(log_, "a");
}

TEST_F(AtExitTest, AManagerMadeWhileTheOldOneEndsTakesOver) {
  std::optional<AtExitManager> successor;
  {
    const AtExitManager old;
    // Runs inside old's destructor, so the successor is made before old has quite gone.
    AtExitManager::RegisterTask([&] { successor.emplace(); });
  }
  Register('s');
  successor.reset();
  Register('x');
  AtExitManager::ProcessCallbacksNow();
  EXPECT_EQ(log_, "s");
}

TEST(LazyInstanceTest, IsBuiltOnceAndAgainAfterItsRelease) {
  static std::atomic<int> alive;
  struct Counted {
    Counted() { ++alive; }
    ~Counted() { --alive; }
  };
  static constinit LazyInstance<Counted> lazy;

  for (int round = 0; round < 2; ++round) {
    // In the second round this shows that the first manager's end released the object.
    EXPECT_EQ(alive, 0);
    const AtExitManager manager;
    std::vector<std::jthread> users;
    for (int i = 0; i < 8; ++i) users.emplace_back([] { lazy.Get(); });
    // Joins the threads, so all eight calls are over before the count is read.
    users.clear();
    EXPECT_EQ(alive, 1);
  }
}

}  // namespace
}  // namespace base
