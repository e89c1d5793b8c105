#include <gtest/gtest.h>

#include "tests/base/win/verifier/guest.h"
#include "tests/support/fresh_process.h"

namespace {

// The library installs its verifier on first use, and only a new process shows the time before.
TEST(PlainHostTest, InAFreshProcessTheLibraryDoesNotMistakeItsOwnExportForTheHosts) {
  kiv_test::InFreshProcess([] {
    EXPECT_EQ(guest::Verifier(), nullptr);
    // An enabled verifier would end the process here.
    EXPECT_TRUE(guest::OwnDuring(
        [](int descriptor) { guest::Verifier()->OnHandleBeingClosed(descriptor); }));
  });
}

}  // namespace
