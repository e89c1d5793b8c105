/*
 * Checks how a clock fed with server samples chooses its time, judges its reliability and decides
 * to ask again, with both time sources replaced by fields that the tests move by hand.
 */
#include "core_basics/ntp_clock.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

class NTPClockTest : public testing::Test {
 protected:
  static constexpr uint64_t kServerTime = 1'700'000'000'000;

  uint64_t wall_ = 5000;
  std::chrono::nanoseconds steady_ = 1h;
  NTPClock clock_{{[this] { return wall_; }, [this] { return steady_; }}};
};

TEST_F(NTPClockTest, FollowsTheSampleWithTheShortestRoundTrip) {
  EXPECT_EQ(clock_.GetTimestamp(), wall_);
  EXPECT_EQ(clock_.GetTimestamp(/*server_only=*/true), 0u);
  EXPECT_FALSE(clock_.IsReliable());

  clock_.MarkRequestStart();
  steady_ += 40900us;
  clock_.Update(kServerTime, clock_.GetRequestElapsed());
  steady_ += 1s;
  // The 40.9 ms measured count as 40; half of that and the second since then are added to the
  // server time, 20 + 1000. The sample of 41 below is ignored as slower, while an equal 40
  // replaces the old one.
  EXPECT_EQ(clock_.GetTimestamp(), kServerTime + 1020);

  clock_.Update(1, 41);
  EXPECT_EQ(clock_.GetTimestamp(/*server_only=*/true), kServerTime + 1020);
  clock_.Update(kServerTime + 7000, 40);
  EXPECT_EQ(clock_.GetTimestamp(), kServerTime + 7020);
}

TEST_F(NTPClockTest, ASlowSampleOnlyCorrectsALocalClockThatIsFarOff) {
  clock_.Update(kServerTime, 3500);
  const uint64_t estimate = kServerTime + 1750;
  // The local clock is kept while it lies within the round trip, 3500, of the estimate; one
  // millisecond further and the estimate wins.
  for (const int64_t offset : {-3501, -3500, 3500, 3501}) {
    wall_ = estimate + offset;
    EXPECT_EQ(clock_.GetTimestamp(), std::abs(offset) <= 3500 ? wall_ : estimate) << offset;
  }
  clock_.Update(kServerTime, 3001);
  EXPECT_FALSE(clock_.IsReliable());
  clock_.Update(kServerTime, 3000);
  EXPECT_TRUE(clock_.IsReliable());
  wall_ = kServerTime;
  EXPECT_EQ(clock_.GetTimestamp(), kServerTime + 1500);
}

TEST_F(NTPClockTest, AsksUntilASampleIsIdealOrTheFetchesAreSpent) {
  int fetches = 0;
  // Each round trip is longer than the last, so no better sample ends the loop: it stops because
  // five fetches are spent.
  for (; clock_.ShouldFetch() && fetches < 10; ++fetches) clock_.Update(kServerTime, 150 + fetches);
  EXPECT_EQ(fetches, 5);

  clock_.SetStrategy(std::make_shared<CustomNTPReliableStrategy>(100, 80, 9));
  EXPECT_TRUE(clock_.ShouldFetch());
  EXPECT_FALSE(clock_.IsReliable());
  clock_.Update(kServerTime, 80);
  EXPECT_FALSE(clock_.ShouldFetch());
}

}  // namespace
