/*
 * Checks that any gives its value back only under the exact stored type, and that a mismatch
 * yields null for a pointer cast and bad_any_cast otherwise.
 */
#include "extension/any.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

namespace kbase {
namespace {

TEST(AnyTest, GivesItsValueBackOnlyUnderItsExactType) {
  any value = std::string("request");
  // The reference cast changes the stored string itself.
  kbase::any_cast<std::string&>(value) += "s";
  EXPECT_EQ(kbase::any_cast<std::string>(value), "requests");
  EXPECT_EQ(kbase::any_cast<const char*>(&value), nullptr);
  EXPECT_THAT([&] { kbase::any_cast<int>(value); },
              testing::ThrowsMessage<bad_any_cast>(testing::StrEq("bad cast")));
  EXPECT_THROW(kbase::any_cast<int>(any()), bad_any_cast);
}

}  // namespace
}  // namespace kbase
