/*
 * Checks who may use a shared memory name and how a requested size is bounded and rounded. The
 * first test needs a second process, because a killed holder runs no destructor and so shows
 * whether the name is freed without one. The parent polls Open until the child has created the
 * block.
 */
#include "base/memory/shared_memory.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "base/guid.h"
#include "tests/support/fork.h"
#include "tests/support/wait.h"

namespace base {
namespace {

TEST(SharedMemoryTest, ANameHeldByAKilledProcessIsFreeAgain) {
  // Longer than a socket address, and different from its neighbour only at the end.
  const std::string name = GenerateGUID() + std::string(200, 'x');
  SharedMemoryCreateOptions options{.name_deprecated = &name, .size = 1};
  kiv_test::ForkedChild holder([&] {
    SharedMemory held;
    if (held.Create(options)) pause();
    return "";
  });

  SharedMemory memory;
  ASSERT_TRUE(kiv_test::WaitUntil([&] { return memory.Open(name, true); }));
  EXPECT_FALSE(memory.Open(name + "1", true));
  EXPECT_FALSE(memory.Create(options));
  // With this flag Create attaches to the child's block and reports a requested size of 0; after
  // the kill the same options make a new block and report 1.
  options.open_existing_deprecated = true;
  EXPECT_TRUE(memory.Create(options));
  EXPECT_EQ(memory.requested_size(), 0u);

  holder.Kill();
  EXPECT_FALSE(memory.Open(name, true));
  EXPECT_TRUE(memory.Create(options));
  EXPECT_EQ(memory.requested_size(), 1u);
  memory.Close();
  EXPECT_FALSE(memory.Open(name, true));
}

TEST(SharedMemoryTest, RoundsAndBoundsTheSize) {
  SharedMemory memory;
  EXPECT_FALSE(memory.Create({.size = 0}));
  // 0x7FFF0000 is the last multiple of 65536 below 2^31, and one byte more would round up to 2^31
  // itself.
  EXPECT_FALSE(memory.Create({.size = 0x7FFF0001}));
  EXPECT_TRUE(memory.Create({.size = 0x7FFF0000}));
  ASSERT_TRUE(memory.Create({.size = 1, .share_read_only = true}));
  EXPECT_EQ(lseek(memory.handle(), 0, SEEK_END), 65536);
  EXPECT_THAT(memory.name(), testing::MatchesRegex("KvSharedMem_[0-9a-f]{64}"));
}

}  // namespace
}  // namespace base
