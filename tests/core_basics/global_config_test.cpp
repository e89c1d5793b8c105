/*
 * Checks which log files an expiry pass deletes from a folder and which it spares, and that a
 * protocol timeout of zero leaves the value in force alone.
 */
#include "core_basics/global_config.h"

#include <gtest/gtest.h>

#include <ctime>

#include "tests/support/files.h"

namespace base::core {
namespace {

// Gives a UTC date as eight digits; strftime returns the length without the terminator, which
// becomes the length of the string.
std::string DaysAgo(int days) {
  const time_t then = time(nullptr) - days * 86400;
  tm date;
  char text[16];
  return {text, strftime(text, sizeof text, "%Y%m%d", gmtime_r(&then, &date))};
}

TEST(GlobalConfigTest, ExpiryDeletesOldLogsAndNothingElse) {
  // The flag says whether the file must still exist after a pass with a reserve of 30 days: one
  // dated 30 days ago goes, one dated 28 days ago stays. 29991301 has no valid month, and that
  // file goes although its year lies far ahead.
  const std::pair<std::string, bool> files_and_survival[] = {
      {"kiv_" + DaysAgo(30) + "(12).log", false},
      {"kiv_" + DaysAgo(28) + "(12).log", true},
      {"kiv(a)_20200101(12).log", false},
      {"kiv_20200101(12).log.kiv_mmap", false},
      {"kiv_20200101(12).log.tmp", false},
      {"kiv_29991301(12).log", false},
      {"kiv_29991201(12).log", true},
      {"photo_20200101(1).jpg", true},
      {"kiv_20200101(12).log.zip", true},
      {"kiv_20200101(copy).log", true},
      {"kiv_2020-1-1(12).log", true},
      {"x(1).log", true},
      {"kiv_20200101.log", true},
      {"old_20200101(1).log/kiv_20200101(12).log", true},
  };
  const kiv_test::TempDir folder;
  for (const auto& [name, survives] : files_and_survival) kiv_test::WriteFile(folder / name, "x");

  GlobalConfig config;
  // This pass must leave the whole table in place, so it runs before the one that deletes.
  config.logReserveDays = GlobalConfig::kKeepLogsForever;
  config.CleanExpiredLogFiles(folder.path());
  EXPECT_EQ(kiv_test::ListFiles(folder.path()).size(), std::size(files_and_survival));

  config.logReserveDays = 30;
  config.CleanExpiredLogFiles(folder / "missing");
  config.CleanExpiredLogFiles(folder.path());
  for (const auto& [name, survives] : files_and_survival) {
    EXPECT_EQ(kiv_test::Exists(folder / name), survives) << name;
  }
}

TEST(GlobalConfigTest, AProtocolTimeoutOfZeroKeepsThePreviousOne) {
  GlobalConfig config;
  config.SetProtocolTimeout(0);
  EXPECT_EQ(config.protocolTimeout(), 30000u);
  config.SetProtocolTimeout(1500);
  config.SetProtocolTimeout(0);
  EXPECT_EQ(config.protocolTimeout(), 1500u);
}

}  // namespace
}  // namespace base::core
