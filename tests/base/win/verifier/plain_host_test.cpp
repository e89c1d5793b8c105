#include <gtest/gtest.h>

#include "tests/base/win/verifier/guest.h"

namespace {

TEST(PlainHostTest, TheLibraryDoesNotMistakeItsOwnExportForTheHosts) {
  EXPECT_EQ(guest::Verifier(), nullptr);
  // An enabled verifier would end the process here.
  EXPECT_TRUE(
      guest::OwnDuring([](int descriptor) { guest::Verifier()->OnHandleBeingClosed(descriptor); }));
}

}  // namespace
