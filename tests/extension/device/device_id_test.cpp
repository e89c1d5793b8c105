/*
 * Checks that a device id is made once, kept as JSON below the user's data folder and found again
 * by later processes, even after the store was damaged. Ids are requested in forked children, so a
 * repeated id must come from the file and not from memory. The last test draws UUIDs in several
 * processes at once.
 */
#include "extension/device/device_id.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <list>
#include <set>

#include "extension/device/device_db.h"
#include "extension/device/uuid.h"
#include "extension/strings/string_util.h"
#include "tests/support/files.h"
#include "tests/support/fork.h"

namespace kbase {
namespace {

const auto kIsUuid = testing::MatchesRegex("[0-9a-f]{8}(-[0-9a-f]{4}){3}-[0-9a-f]{12}");

class DeviceIdTest : public testing::Test {
 protected:
  std::string IdOfANewProcess() const {
    // The fork also keeps the changed environment out of the test process. Two calls must agree
    // within one process, or "unsteady" fails the comparison.
    kiv_test::ForkedChild process([this] {
      setenv("XDG_DATA_HOME", home_.path().c_str(), 1);
      const std::string id = GetDeviceId();
      return id == GetDeviceId() ? id : "unsteady";
    });
    return process.Result();
  }

  kiv_test::TempDir home_;
  // Built from home_, so it must be declared after it.
  const std::string store_ = home_ / "fenv/fdev.db";
};

TEST_F(DeviceIdTest, SuccessiveProcessesShareOneId) {
  const std::string id = IdOfANewProcess();
  EXPECT_THAT(id, kIsUuid);
  EXPECT_EQ(kiv_test::ReadFile(store_), R"({"1":")" + id + R"("})");
  EXPECT_EQ(IdOfANewProcess(), id);
}

TEST_F(DeviceIdTest, MendsADamagedStoreAndKeepsWhatItCan) {
  // Each pair holds the damaged text and what must follow the new id. In the first, the number
  // under "1" is replaced and "2" survives; the others are no JSON object and are rewritten whole.
  const std::pair<std::string, std::string> cases[] = {
      {R"({"1":5,"2":"other"})", R"(","2":"other"})"}, {"{broken", R"("})"}, {"[1]", R"("})"}};
  for (const auto& [stored, rest] : cases) {
    kiv_test::WriteFile(store_, stored);
    const std::string id = IdOfANewProcess();
    EXPECT_EQ(kiv_test::ReadFile(store_), R"({"1":")" + id + rest);
  }
}

TEST_F(DeviceIdTest, IsEmptyWithoutAFolder) {
  kiv_test::WriteFile(home_ / "fenv", "a file in the way");
  EXPECT_EQ(IdOfANewProcess(), "");
}

TEST_F(DeviceIdTest, ServesTheProcessWhenItCannotBeSaved) {
  // The path below store_ turns store_ itself into a folder, so no file can be written there.
  kiv_test::WriteFile(store_ + "/a folder in the way", "");
  EXPECT_THAT(IdOfANewProcess(), kIsUuid);
  base::extension::DeviceDB store;
  store.SetFilePath(store_);
  EXPECT_FALSE(store.Save({1, "id"}));
}

TEST(UuidTest, SimultaneousProcessesNeverDrawTheSameId) {
  constexpr size_t kProcesses = 8;
  constexpr size_t kDraws = 1000;
  // Drawing once before the forks gives the children any generator state to inherit, which must
  // not make them repeat each other. 8 * 1000 + 1 distinct ids are expected.
  std::set<std::string> ids = {GenerateUUID()};
  std::list<kiv_test::ForkedChild> processes;
  for (size_t i = 0; i < kProcesses; ++i) {
    processes.emplace_back([] {
      std::string drawn;
      for (size_t draw = 0; draw < kDraws; ++draw) drawn += GenerateUUID() + ' ';
      return drawn;
    });
  }
  for (kiv_test::ForkedChild& process : processes) {
    for (const std::string& id : StringTokenize(process.Result(), " ")) ids.insert(id);
  }
  EXPECT_EQ(ids.size(), kProcesses * kDraws + 1);
  EXPECT_THAT(ids, testing::Each(kIsUuid));
}

}  // namespace
}  // namespace kbase
