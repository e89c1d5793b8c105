/*
 * Checks that ScopedHandle treats descriptor 0 as a real handle when it is set, moved and closed.
 */
#include "base/win/scoped_handle.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <utility>

namespace base::win {
namespace {

bool IsOpen(int descriptor) { return fcntl(descriptor, F_GETFD) >= 0; }

TEST(ScopedHandleTest, OwnsEvenDescriptorZero) {
  // open returns the lowest free descriptor, so freeing 0 makes the next one 0.
  close(0);
  ScopedHandle first(open("/dev/null", O_RDONLY));
  ASSERT_EQ(first.Get(), 0);
  // Setting the descriptor that is already held must not close it.
  first.Set(0);
  ScopedHandle second(std::move(first));
  first.Close();
  EXPECT_TRUE(second.IsValid());
  EXPECT_TRUE(IsOpen(0));

  // Replacing the handle closes the old descriptor, so the open below gets 0 again.
  second.Set(kInvalidHandle);
  EXPECT_FALSE(second.IsValid());
  EXPECT_FALSE(IsOpen(0));
  EXPECT_EQ(open("/dev/null", O_RDONLY), 0);
}

}  // namespace
}  // namespace base::win
