/*
 * Checks time arithmetic at its limits, conversion between epochs, and the calendar in both
 * directions. Null, minimum and maximum values get cases of their own, because they are markers
 * that must survive a conversion rather than be scaled like ordinary counts.
 */
#include "base/time/time.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>

namespace base {
namespace {

constexpr int64_t kMax = std::numeric_limits<int64_t>::max();

constexpr TimeDelta Us(int64_t count) { return TimeDelta::FromMicroseconds(count); }

// The order matches the initializers of Time::Exploded, with the day of the week third and Sunday
// as 0: {2024, 2, 4, 29, ...} is a Thursday.
std::array<int, 8> Fields(Time time, bool is_local) {
  Time::Exploded e;
  time.Explode(is_local, &e);
  return {e.year, e.month,  e.day_of_week, e.day_of_month,
          e.hour, e.minute, e.second,      e.millisecond};
}

TEST(TimeTest, ArithmeticSaturates) {
  // The minimum is -kMax, one above the lowest int64_t, so the two limits mirror each other and
  // negating either cannot overflow.
  EXPECT_EQ(TimeDelta::Min().ToInternalValue(), -kMax);
  EXPECT_EQ(TimeDelta::Max() + Us(1), TimeDelta::Max());
  EXPECT_EQ(TimeDelta::Min() + Us(-2), TimeDelta::Min());
  EXPECT_EQ(TimeDelta::FromDays(-kMax / 2), TimeDelta::Min());
  EXPECT_EQ(TimeDelta::FromCheckedNumeric(__int128_t{kMax} * 2), TimeDelta::Max());
  EXPECT_EQ(TimeTicks::FromInternalValue(-5) - TimeTicks::Max(), TimeDelta::Min());
  EXPECT_TRUE((TimeTicks::Now() + TimeDelta::Max()).is_max());
  // Division truncates towards zero, so -1.5 ms becomes -1. The maximum is not divided: it stays
  // the maximum in whole units and becomes infinity as a double.
  EXPECT_EQ(Us(-1500).InMilliseconds(), -1);
  EXPECT_EQ(TimeDelta::Max().InMilliseconds(), kMax);
  EXPECT_TRUE(std::isinf(TimeDelta::Max().InMillisecondsF()));
}

TEST(TimeTest, ConvertsBetweenEpochs) {
  EXPECT_NEAR(Time::Now().ToTimeT(), time(nullptr), 30);
  // The extra 1999 microseconds come out as 1, since the part below a millisecond is dropped.
  EXPECT_EQ(Time::FromInternalValue(0x295e9648864000 + 1999).ToJavaTime(), 1);
  EXPECT_EQ(Time().ToJavaTime(), 0);
  EXPECT_EQ(Time::FromInternalValue(0x7fd6a169b779bfff).ToJavaTime(), kMax);
  EXPECT_EQ(Time().ToTimeT(), 0);
  EXPECT_EQ(Time::Max().ToTimeT(), kMax);
  EXPECT_EQ(Time::FromFileTime(116444736000000000), Time::UnixEpoch());
  EXPECT_TRUE(Time::FromFileTime(~uint64_t{0}).is_max());
}

TEST(TimeTest, ExplodesInUtcAndInTheLocalZone) {
  // POSIX zone strings count westwards, so "CST-8" lies eight hours ahead of UTC and 23:59:58 on
  // 29 February becomes 07:59:58 on 1 March.
  setenv("TZ", "CST-8", 1);
  tzset();
  const Time leap_day = Time::FromExploded(false, {2024, 2, 0, 29, 23, 59, 58, 7});
  EXPECT_EQ(leap_day.ToJavaTime(), 1709251198007);
  EXPECT_EQ(Fields(leap_day, false), (std::array{2024, 2, 4, 29, 23, 59, 58, 7}));
  EXPECT_EQ(Fields(leap_day, true), (std::array{2024, 3, 5, 1, 7, 59, 58, 7}));
  EXPECT_EQ(Time::FromExploded(true, {2024, 3, 0, 1, 7, 59, 58, 7}), leap_day);
  // Times before 1970 must round down: one millisecond earlier is 23:59:59.999 on the previous
  // day, with no negative field.
  EXPECT_EQ(Fields(Time::UnixEpoch() - Us(1000), false),
            (std::array{1969, 12, 3, 31, 23, 59, 59, 999}));
  EXPECT_EQ(Fields(Time::FromInternalValue(-1), false), (std::array<int, 8>{}));
  EXPECT_EQ(Fields(Time::Max(), false), (std::array<int, 8>{}));
}

TEST(TimeTest, RefusesWhatTheCalendarLacks) {
  // Each entry breaks one rule. Month 257 would pass as January if it were narrowed to eight bits,
  // and 29 February fails because 2023 is no leap year.
  const Time::Exploded cases[] = {
      {2024, 13, 0, 1},          {2024, 257, 0, 1},
      {2024, 1, 0, 0},           {2023, 2, 0, 29},
      {2024, 4, 0, 31},          {1600, 1, 0, 1},
      {2024, 1, 0, 1, 24},       {2024, 1, 0, 1, 0, 60},
      {2024, 1, 0, 1, 0, 0, 60}, {2024, 1, 0, 1, 0, 0, 0, 1000},
  };
  for (const auto& exploded : cases) {
    EXPECT_TRUE(Time::FromExploded(false, exploded).is_null()) << "case " << &exploded - cases;
  }
}

}  // namespace
}  // namespace base
