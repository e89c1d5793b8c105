/*
 * Compares the system description with what the uname command prints, and the hardware names with
 * files written under a temporary root. Fields without a file come back empty.
 */
#include "extension/system/system_description.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>

#include "platform/registry_files.h"
#include "tests/support/files.h"
#include "tests/support/process.h"

namespace kbase {
namespace {

using testing::FieldsAre;

TEST(SystemDescriptionTest, DescribesTheRunningKernelAndTheBuild) {
  const std::string uname = kiv_test::RunCommand("uname -sr").output;
  int major = 0, minor = 0;
  ASSERT_EQ(std::sscanf(uname.c_str(), "Linux %d.%d", &major, &minor), 2);
  EXPECT_EQ(GetOSDescription(), "Linux " + std::to_string(major) + "." + std::to_string(minor));
  // The minor number fills the low byte: 5.15 gives 5 * 256 + 15 = 1295.
  EXPECT_EQ(GetOSVersionNumber(), major * 256 + minor);
  EXPECT_THAT(GetBuildInfo().commit_id, testing::MatchesRegex("[0-9a-f]{40}"));
}

TEST(SystemDescriptionTest, NamesTheHardwareWhereTheMachineTells) {
  const kiv_test::TempDir root;
  platform::SetRegistryRootForTesting(root.path());
  EXPECT_THAT(GetSystemHardwareInfo(), FieldsAre("", "", ""));
  kiv_test::WriteFile(root / "sys/class/dmi/id/sys_vendor", "Acme Inc.\n");
  // The blank and the newline at the end are cut, the blank inside the name is kept.
  kiv_test::WriteFile(root / "sys/class/dmi/id/product_name", "Model 7 \n");
  EXPECT_THAT(GetSystemHardwareInfo(), FieldsAre("Acme Inc.", "Model 7", ""));
  // The root was set through a free function and would outlive this test's folder.
  platform::SetRegistryRootForTesting("");
}

}  // namespace
}  // namespace kbase
