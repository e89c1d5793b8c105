#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/support/files.h"

int main(int argc, char** argv) {
  testing::InitGoogleMock(&argc, argv);
  GTEST_FLAG_SET(death_test_style, "threadsafe");

  // No test may touch the user's own data folder, or send anything through the user's proxy.
  const kiv_test::TempDir data_home;
  setenv("XDG_DATA_HOME", data_home.path().c_str(), 1);
  for (const char* name : {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"}) {
    unsetenv(name);
  }
  return RUN_ALL_TESTS();
}
