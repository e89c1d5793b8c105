// Several threads, and the callbacks, call the library at random while the service misbehaves.
//
//   KIV_CHAOS_SEED     the seed; it fixes the mix of calls and mishaps, but not their timing
//   KIV_CHAOS_SECONDS  how long the calls go on
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "tests/e2e/chaos/application.h"
#include "tests/support/escaped_exceptions.h"

namespace kiv_test {
namespace {

using namespace std::chrono_literals;
using testing::IsEmpty;

uint64_t Setting(const char* name, uint64_t usual) {
  const char* text = std::getenv(name);
  return text ? std::strtoull(text, nullptr, 10) : usual;
}

class Chaos : public testing::Test {
 protected:
  using Applications = std::vector<std::unique_ptr<Application>>;

  void Run(std::initializer_list<std::unique_ptr<Application> (*)(Stage&)> makers) {
    constexpr size_t kMostCallsASecond = 10'000;
    std::printf("KIV_CHAOS_SEED=%ju KIV_CHAOS_SECONDS=%ju\n", seed_, seconds_);
    std::fflush(stdout);
    const EscapedExceptions escaped;
    Stage stage(seed_, kMostCallsASecond * (seconds_ + 5));
    {
      Applications applications;
      for (const auto make : makers) applications.push_back(make(stage));
      CallAtRandom(stage, applications);
      Settle(stage, applications);
      EXPECT_THAT(stage.ledger.Unanswered(), IsEmpty());
      std::printf("%s\n", stage.ledger.Summary().c_str());
    }
    EXPECT_THAT(stage.ledger.AnsweredTwice(), IsEmpty());
    EXPECT_THAT(stage.service.violations(), IsEmpty());
    EXPECT_EQ(escaped.count(), 0);
  }

 private:
  void CallAtRandom(Stage& stage, Applications& applications) const {
    constexpr size_t kEnoughSuccesses = 100;
    std::vector<std::jthread> threads(4);
    for (std::jthread& thread : threads) {
      thread = std::jthread([&] {
        while (stage.TakesCalls()) {
          stage.dice.Pick(applications)->Act();
          if (stage.dice.OneIn(3)) std::this_thread::sleep_for(stage.dice.Below(20) * 1ms);
        }
      });
    }
    std::this_thread::sleep_for(seconds_ * 1s);
    EXPECT_TRUE(WaitUntil([&] { return stage.ledger.CountSuccesses() >= kEnoughSuccesses; }));
    stage.open = false;
  }

  // Gives every call its chance of an answer without waiting for time-outs: first from a service
  // that behaves, then through the loss of the links.
  static void Settle(Stage& stage, Applications& applications) {
    stage.service.Relent();
    for (const auto& application : applications) application->MakeLastRequests();
    EXPECT_TRUE(WaitUntil([&] { return !stage.ledger.Unanswered().contains(kLastRequest); }));
    stage.settled = true;
    std::ignore = WaitUntil([&] {
      stage.service.CloseAll();
      std::this_thread::sleep_for(50ms);
      return stage.ledger.Unanswered().empty();
    });
  }

  const uintmax_t seed_ = Setting("KIV_CHAOS_SEED", 1);
  const uintmax_t seconds_ = Setting("KIV_CHAOS_SECONDS", 2);
};

TEST_F(Chaos, TheCInterfaceAnswersEveryCallOnce) { Run({MakeCApplication}); }

TEST_F(Chaos, TheObjectInterfaceAnswersEveryCallOnce) { Run({MakeV2Application}); }

TEST_F(Chaos, BothInterfacesDoSoInTheSameRooms) { Run({MakeCApplication, MakeV2Application}); }

}  // namespace
}  // namespace kiv_test
