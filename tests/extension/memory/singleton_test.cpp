#include "extension/memory/singleton.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace kbase {
namespace {

// A capital for each construction, a small letter for each destruction.
std::string g_log;

template <char Mark, bool ReleaseAtExit = true>
struct Logged : Singleton<Logged<Mark, ReleaseAtExit>, ReleaseAtExit> {
  Logged() { g_log += Mark; }
  ~Logged() override { g_log += static_cast<char>(Mark - 'A' + 'a'); }
};

class SingletonTest : public testing::Test {
 protected:
  SingletonTest() { g_log.clear(); }
};

TEST_F(SingletonTest, AreReleasedInReverseOrderAndMadeAnew) {
  auto manager = GetSharedAtExitManager();
  EXPECT_EQ(manager, GetSharedAtExitManager());
  Logged<'A'>::GetInstance();
  Logged<'K', false>::GetInstance();
  Logged<'B'>::GetInstance();
  base::AtExitManager::ProcessCallbacksNow();
  EXPECT_EQ(g_log, "AKBba");

  Logged<'B'>::GetInstance();
  Logged<'K', false>::GetInstance();
  Logged<'A'>::GetInstance();
  manager.reset();
  EXPECT_EQ(g_log, "AKBbaBAab");
}

TEST_F(SingletonTest, OneMadeWithoutAManagerLivesUntilTheNextOneEnds) {
  Logged<'A'>::GetInstance();
  base::AtExitManager::ProcessCallbacksNow();
  auto manager = GetSharedAtExitManager();
  Logged<'B'>::GetInstance();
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
