#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>

namespace kiv_test {

// Runs a test's body in a new run of the test program, for process-wide state that cannot be undone
// or must not have been touched. The body's failures fail the calling test.
inline void InFreshProcess(const std::function<void()>& body) {
  const auto run_and_exit = [&body] {
    body();
    const auto& result = *testing::UnitTest::GetInstance()->current_test_info()->result();
    for (int i = 0; i < result.total_part_count(); ++i) {
      const testing::TestPartResult& part = result.GetTestPartResult(i);
      std::fprintf(stderr, "line %d: %s\n", part.line_number(), part.message());
    }
    rmdir(std::getenv("XDG_DATA_HOME"));  // main() does not get to remove it.
    std::exit(result.Failed() ? EXIT_FAILURE : EXIT_SUCCESS);
  };
  EXPECT_EXIT(run_and_exit(), testing::ExitedWithCode(EXIT_SUCCESS), "");
}

}  // namespace kiv_test
