/*
 * Checks that a message id counts as repeated for a fixed time from its first arrival, and only
 * while it is among the latest ids kept.
 */
#include "core_basics/repeated_message_excluder.h"

#include <gtest/gtest.h>

namespace base::core {
namespace {

TEST(RepeatedMessageExcluder, CountsItsWindowFromTheFirstArrival) {
  RepeatedMessageExcluder excluder(10, 1000);
  EXPECT_FALSE(excluder.IsRepeatedMessage({0, "a", 1}));
  EXPECT_FALSE(excluder.IsRepeatedMessage({500, "b", 1}));
  EXPECT_TRUE(excluder.IsRepeatedMessage({999, "a", 2}));
  // The repeat at 999 has not prolonged the window: at 1000 "a" is still repeated, at 1001 it is
  // new and starts a window that reaches 2001.
  EXPECT_TRUE(excluder.IsRepeatedMessage({1000, "a"}));
  EXPECT_FALSE(excluder.IsRepeatedMessage({1001, "a"}));
  EXPECT_TRUE(excluder.IsRepeatedMessage({1001, "b"}));
  EXPECT_TRUE(excluder.IsRepeatedMessage({2001, "a"}));
}

TEST(RepeatedMessageExcluder, ForgetsTheOldestBeyondItsCount) {
  RepeatedMessageExcluder excluder(100, 1000);
  for (int id = 0; id <= 100; ++id)
    EXPECT_FALSE(excluder.IsRepeatedMessage({0, std::to_string(id)}));
  // Had the empty id taken a place, "1" would have been pushed out and the next check would fail.
  EXPECT_FALSE(excluder.IsRepeatedMessage({0, ""})) << "and takes no place";
  EXPECT_TRUE(excluder.IsRepeatedMessage({0, "1"}));
  EXPECT_FALSE(excluder.IsRepeatedMessage({0, "0"}));

  RepeatedMessageExcluder keeps_nothing(0, 1000);
  for (int twice = 0; twice < 2; ++twice) EXPECT_FALSE(keeps_nothing.IsRepeatedMessage({0, "a"}));
}

}  // namespace
}  // namespace base::core
