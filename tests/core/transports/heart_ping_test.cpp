#include "core/link/heart_ping.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <deque>

#include "tests/core/link/stand_in_core.h"

namespace kiv_test {
namespace {

using base::core::HeartPing;

// A core whose delayed tasks run when the test says so.
class ManualCore : public StandInCore {
 public:
  bool PostDelayedTask(std::function<void()> task, int64_t delay_ms) override {
    tasks.emplace_back(std::move(task), delay_ms);
    return true;
  }

  std::deque<std::pair<std::function<void()>, int64_t>> tasks;
};

class HeartPingTest : public testing::Test {
 protected:
  void Make(uint32_t quiet_period_ms) {
    // Three pings, 5000 ms apart, and 5000 ms more before the timeout function. The emplace
    // destroys a former driver, so Make may be called again within a test.
    driver_.emplace(HeartPing::Settings{3, quiet_period_ms, 5000}, core_);
    driver_->SetPingFunction([this] { story_ += "ping "; });
    driver_->SetTimeoutFunction([this] { story_ += "dead "; });
  }

  // Runs up to `count` tasks, and answers their delays with what they did.
  std::string Run(int count = 100) {
    for (; count > 0 && !core_->tasks.empty(); --count) {
      // Copied and removed before it runs, because a running task may post its successor into the
      // same deque.
      const auto [task, delay_ms] = core_->tasks.front();
      core_->tasks.pop_front();
      story_ += std::to_string(delay_ms) + " ";
      task();
    }
    return std::exchange(story_, "");
  }

  const std::shared_ptr<ManualCore> core_ = std::make_shared<ManualCore>();
  std::optional<HeartPing> driver_;
  std::string story_;
};

TEST_F(HeartPingTest, CountsFromTheFirstDataAndStartsAfreshWithAnyOther) {
  Make(/*quiet_period_ms=*/0);
  EXPECT_EQ(Run(), "");
  driver_->OnDataReceived();
  EXPECT_EQ(Run(3), "0 ping 5000 ping 5000 ping ");
  driver_->OnDataReceived();
  // The leftover 5000 task finds that data came meanwhile, so it only posts a new wait of 0, and
  // the count begins again with three full pings.
  EXPECT_EQ(Run(), "5000 0 ping 5000 ping 5000 ping 5000 dead ");
  driver_->OnDataReceived();
  EXPECT_EQ(Run(), "0 ping 5000 ping 5000 ping 5000 dead ");
}

TEST_F(HeartPingTest, ABusyLinkIsNeverPingedAndKeepsOneTask) {
  Make(/*quiet_period_ms=*/3600000);
  for (int i = 0; i < 1000; ++i) driver_->OnDataReceived();
  EXPECT_EQ(Run(1), "3600000 ");
  EXPECT_EQ(core_->tasks.size(), 1u);
}

TEST_F(HeartPingTest, GoesQuietWhenStoppedDestroyedOrWithoutAPingFunction) {
  const std::function<void()> silencers[] = {[&] { driver_->Stop(); }, [&] { driver_.reset(); },
                                             [&] { driver_->SetPingFunction(nullptr); }};
  for (const auto& silence : silencers) {
    Make(/*quiet_period_ms=*/0);
    driver_->OnDataReceived();
    silence();
    // The posted task still runs, but must neither ping nor post another, even when its driver is
    // gone.
    EXPECT_EQ(Run(), "0 ");
  }
}

}  // namespace
}  // namespace kiv_test
