/*
 * Fills 1000 words and looks for repeats and zeros, which would betray a stretch left unwritten;
 * among random 64-bit words either is practically impossible.
 */
#include "base/rand_util.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <vector>

namespace base {
namespace {

TEST(RandBytesTest, FillsTheWholeBuffer) {
  // An empty request may come with a null pointer.
  RandBytes(nullptr, 0);
  std::vector<uint64_t> words(1000);
  RandBytes(words.data(), words.size() * sizeof words[0]);
  const std::set<uint64_t> distinct(words.begin(), words.end());
  EXPECT_EQ(distinct.size(), words.size());
  EXPECT_FALSE(distinct.contains(0));
}

}  // namespace
}  // namespace base
