/*
 * Checks facts about the running process against the system itself: the kernel version, and the
 * module that an address belongs to.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/strings/stringprintf.h"
#include "base/win/module.h"
#include "base/win/os_info.h"
#include "tests/support/files.h"

namespace base::win {
namespace {

TEST(OSInfoTest, ReadsTheKernelsRelease) {
  const auto [major, minor, build] = OSInfo::GetInstance()->version_number();
  EXPECT_THAT(kiv_test::ReadFile("/proc/sys/kernel/osrelease"),
              testing::StartsWith(StringPrintf("%d.%d.%d", major, minor, build)));
}

TEST(ModuleTest, AnAddressLeadsToTheHeaderOfItsModule) {
  const int on_stack = 0;
  // The stack belongs to no module, whereas a string literal lies in the loaded image, whose
  // header starts with the ELF mark.
  EXPECT_EQ(GetModuleFromAddress(&on_stack), nullptr);
  EXPECT_EQ(std::string_view(static_cast<const char*>(GetModuleFromAddress("literal")), 4),
            "\177ELF");
}

}  // namespace
}  // namespace base::win
