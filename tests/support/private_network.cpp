#include "tests/support/private_network.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "tests/support/process.h"

namespace kiv_test {
namespace {

constexpr char kMarker[] = "KIV_IN_PRIVATE_NETWORK";

void RunAgainInNamespaces() {
  const std::string unshare = "unshare --map-root-user --net --mount ";
  if (const CommandResult probe = RunCommand(unshare + "true 2>&1"); probe.exit_code != 0) {
    GTEST_SKIP() << "Namespaces are refused here: " << probe.output;
  }
  const testing::TestInfo& test = *testing::UnitTest::GetInstance()->current_test_info();
  const CommandResult run =
      RunCommand(std::string(kMarker) + "=1 " + unshare + "'" +
                 std::filesystem::read_symlink("/proc/self/exe").string() +
                 "' --gtest_filter=" + test.test_suite_name() + "." + test.name() + " 2>&1");
  ASSERT_EQ(run.exit_code, 0) << run.output;
  if (run.output.find("[  SKIPPED ]") != std::string::npos) GTEST_SKIP() << run.output;
}

}  // namespace

bool InPrivateNetwork() {
  if (!getenv(kMarker)) {
    RunAgainInNamespaces();
    return false;
  }
  RunIp("link set lo up");
  return true;
}

void RunIp(const std::string& arguments) {
  if (!getenv(kMarker)) throw std::logic_error("This would change the machine's own network");
  const CommandResult result = RunCommand("PATH=$PATH:/usr/sbin ip " + arguments + " 2>&1");
  if (result.exit_code != 0) throw std::runtime_error("ip " + arguments + ": " + result.output);
}

}  // namespace kiv_test
