/*
 * Drives singletons through an exit manager and reads their life from one shared text. Logged
 * types write to g_log as they come and go, and each test compares the whole text, so both the
 * number of events and their order count. The tests end a manager by running its callbacks or by
 * dropping the last pointer to it. Kept stands apart: its pointer and count must outlast each
 * release.
 */
#include "extension/memory/singleton.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace kbase {
namespace {

// A capital for each construction, a small letter for each destruction.
std::string g_log;

// Mark has to be a capital: the destructor shifts it by 'a' - 'A', so 'B' logs 'b'.
template <char Mark>
struct Logged : Singleton<Logged<Mark>> {
  Logged() { g_log += Mark; }
  ~Logged() override { g_log += static_cast<char>(Mark - 'A' + 'a'); }
};

// Lives for the rest of the process, so its count is for the process and not for one test.
int g_kept_made = 0;
struct Kept : Singleton<Kept, /*ReleaseAtExit=*/false> {
  Kept() { ++g_kept_made; }
  ~Kept() override { ADD_FAILURE() << "A kept singleton was destroyed"; }
};

class SingletonTest : public testing::Test {
 protected:
  SingletonTest() { g_log.clear(); }
};

TEST_F(SingletonTest, AreReleasedInReverseOrderAndMadeAnew) {
  auto manager = GetSharedAtExitManager();
  EXPECT_EQ(manager, GetSharedAtExitManager());
  Logged<'A'>::GetInstance();
  const Kept* const kept = Kept::GetInstance().get();
  Logged<'B'>::GetInstance();
  base::AtExitManager::ProcessCallbacksNow();
  EXPECT_EQ(g_log, "ABba");

  // B comes first this time, so A is released first and "BAab" joins the log.
  Logged<'B'>::GetInstance();
  EXPECT_EQ(Kept::GetInstance().get(), kept);
  Logged<'A'>::GetInstance();
  manager.reset();
  EXPECT_EQ(g_log, "ABbaBAab");
  EXPECT_EQ(Kept::GetInstance().get(), kept);
  EXPECT_EQ(g_kept_made, 1);
}

TEST_F(SingletonTest, OneMadeWithoutAManagerLivesUntilTheNextOneEnds) {
  Logged<'A'>::GetInstance();
  base::AtExitManager::ProcessCallbacksNow();
  auto manager = GetSharedAtExitManager();
  Logged<'B'>::GetInstance();
  // This finds the A made before the manager, so no second capital is logged.
  Logged<'A'>::GetInstance();
  EXPECT_EQ(g_log, "AB");
  manager.reset();
  EXPECT_EQ(g_log, "ABba");
}

TEST_F(SingletonTest, RacingThreadsMakeOneInstance) {
  const auto manager = GetSharedAtExitManager();
  std::vector<std::jthread> users;
  for (int i = 0; i < 8; ++i) users.emplace_back([] { Logged<'A'>::GetInstance(); });
  users.clear();
  EXPECT_EQ(g_log, "A");
}

TEST_F(SingletonTest, ADestructorMayWaitForAThreadThatUsesSingletons) {
  struct Joiner : Singleton<Joiner> {
    ~Joiner() override {
      // The join would never return if releasing held a lock that GetInstance needs.
      std::thread([] { Logged<'A'>::GetInstance(); }).join();
    }
  };
  auto manager = GetSharedAtExitManager();
  Joiner::GetInstance();
  manager.reset();
  EXPECT_EQ(g_log, "Aa");
}

}  // namespace
}  // namespace kbase
