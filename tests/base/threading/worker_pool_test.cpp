/*
 * Posts tasks that can finish only when all 16 run at once, so a pool with fewer threads would
 * hang.
 */
#include "base/threading/worker_pool.h"

#include <gtest/gtest.h>

#include <latch>

#include "tests/support/wait.h"

namespace base {
namespace {

TEST(WorkerPoolTest, BlockedTasksHoldUpNoOtherAndAreReleased) {
  constexpr int kTasks = 16;
  const auto all_running = std::make_shared<std::latch>(kTasks);
  for (int i = 0; i < kTasks; ++i) {
    ASSERT_TRUE(WorkerPool::PostTask(
        FROM_HERE, [all_running] { all_running->arrive_and_wait(); }, true));
  }
  // A count of 1 means that the pool has destroyed its copies of the tasks too.
  EXPECT_TRUE(kiv_test::WaitUntil([&] { return all_running.use_count() == 1; }));
  EXPECT_TRUE(all_running->try_wait());
}

}  // namespace
}  // namespace base
