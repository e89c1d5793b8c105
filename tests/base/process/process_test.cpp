/*
 * Checks process ids and memory figures against what the system itself reports. A handle here is a
 * Linux process descriptor, so the test opens one for its parent and skips that part where the
 * kernel cannot supply it.
 */
#include "base/process/process.h"

#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <vector>

#include "base/process/process_metrics.h"

namespace base {
namespace {

TEST(ProcessTest, KnowsIdsByHandle) {
  EXPECT_EQ(Process::Current().Pid(), static_cast<ProcessId>(getpid()));
  // A Process without a handle has id 0.
  EXPECT_EQ(Process().Pid(), 0u);
  const auto parent = static_cast<ProcessHandle>(syscall(SYS_pidfd_open, getppid(), 0));
  if (parent < 0) GTEST_SKIP() << "The kernel has no process descriptors";
  EXPECT_EQ(Process(parent).Pid(), static_cast<ProcessId>(getppid()));
}

TEST(ProcessMetricsTest, SeesMemoryBeingUsed) {
  constexpr size_t kBlockKB = 32 * 1024;
  const auto metrics = ProcessMetrics::CreateCurrentProcessMetrics();
  WorkingSetKBytes before, after;
  ASSERT_TRUE(metrics->GetWorkingSetKBytes(&before));
  // Filling the block touches its pages, and only touched pages count as resident. Asking for half
  // of the 32 MiB leaves room for other memory to be given back meanwhile.
  const std::vector<char> block(kBlockKB * 1024, 'x');
  ASSERT_TRUE(metrics->GetWorkingSetKBytes(&after));
  EXPECT_GT(after.priv, before.priv + kBlockKB / 2);
  EXPECT_GT(after.shareable, 0u);

  size_t private_bytes = 0;
  ASSERT_TRUE(metrics->GetMemoryBytes(&private_bytes, nullptr));
  EXPECT_GT(private_bytes, block.size());

  SystemMemoryInfoKB machine;
  ASSERT_TRUE(GetSystemMemoryInfo(&machine));
  EXPECT_GT(machine.free, 0);
  EXPECT_GE(machine.total, machine.free);
}

}  // namespace
}  // namespace base
