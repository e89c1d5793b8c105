/*
 * Checks kstd::string: how its capacity grows, what happens to text that is cut off or contains a
 * NUL, assignment from its own buffer, custom buffer hooks and substr. The last test covers the
 * zero-filled allocation function directly.
 */
#include "kiv/kstd/string.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

namespace {

using namespace std::string_literals;

// Goes up and down with the buffers made by the hooks of CountedString, so a buffer released by
// other hooks leaves it wrong.
int live_buffers = 0;

kstd::string CountedString() {
  return {[](uint64_t bytes) {
            ++live_buffers;
            return new char[bytes]();
          },
          [](char** buffer) {
            --live_buffers;
            // The hook receives the address of the pointer and sets it to null, so no dangling
            // pointer remains after the delete.
            delete[] std::exchange(*buffer, nullptr);
          }};
}

TEST(KstdString, GrowsByARisingStepToJustAboveWhatIsNeeded) {
  kstd::string text;
  EXPECT_NE(text.data(), nullptr);
  EXPECT_EQ(text.capacity(), 0u);

  const struct {
    size_t appended;
    uint64_t capacity;
    uint64_t step;
  } steps[] = {{0, 0, 15}, {15, 30, 16}, {14, 30, 16}, {1, 46, 17}, {100, 131, 18}};
  for (const auto& step : steps) {
    text += std::string(step.appended, 'x');
    EXPECT_EQ(text.capacity(), step.capacity);
    EXPECT_EQ(text.growth_step(), step.step);
  }
  EXPECT_EQ(text, std::string(130, 'x'));

  text.resize(131);
  EXPECT_EQ(text.capacity(), 131u) << "resize may fill the capacity";
  text.reserve(5);
  EXPECT_EQ(text.capacity(), 131u) << "reserve never cuts";
}

TEST(KstdString, ShrinkingWipesWhatIsCutOff) {
  kstd::string text = "secret";
  text.resize(2);
  EXPECT_STREQ(text.c_str(), "se");
  // Growing again within the same capacity shows zeros where "cret" stood. toStdString stops at
  // the first of them.
  text.resize(6);
  EXPECT_EQ(text, "se\0\0\0\0"s);
  EXPECT_EQ(text.capacity(), 15u);
  EXPECT_EQ(kstd::toStdString(text), "se");
}

TEST(KstdString, TextWithANulConvertsToNothing) {
  EXPECT_TRUE(kstd::string("a\0b"s).empty());
  EXPECT_TRUE(kstd::string(static_cast<const char*>(nullptr)).empty());

  kstd::string text = "old";
  EXPECT_EQ(text = "a\0b"s, "");
  // Construction and = give an empty text when the source has a NUL inside, whereas assign keeps
  // the part before it.
  EXPECT_EQ(text.assign("a\0b"s), "a");
}

TEST(KstdString, TakesTextFromItself) {
  kstd::string text = "0123456789";
  const kstd::string& same = text;
  text = same;
  text += text;
  EXPECT_EQ(text, "01234567890123456789");
  // The source points into the buffer being replaced, so it must not be wiped or freed before it
  // is read. Offset 15 of the 20 characters leaves "56789".
  text = text.c_str() + 15;
  EXPECT_EQ(text, "56789");
  text = std::move(const_cast<kstd::string&>(same));
  EXPECT_EQ(text, "56789");
}

TEST(KstdString, ABufferIsReleasedByTheHooksThatMadeIt) {
  {
    kstd::string counted = CountedString();
    const kstd::string source = std::string(100, 'x');
    counted = source;
    EXPECT_EQ(live_buffers, 1) << "assignment keeps the target's hooks";

    const kstd::string copy = counted;
    EXPECT_EQ(live_buffers, 1) << "a copy has the default hooks";

    kstd::string target = "replaced";
    target = std::move(counted);
    EXPECT_EQ(target, source);
    // A moved-from string must take new text. Between them, target and counted then hold exactly
    // one counted buffer, which has to be gone after the block.
    counted += "usable after the move";
    EXPECT_EQ(counted, "usable after the move");
    EXPECT_EQ(live_buffers, 1);
  }
  EXPECT_EQ(live_buffers, 0);
}

TEST(KstdString, SubstrGivesNothingForARangePastTheEnd) {
  const kstd::string address = "host:80";
  EXPECT_EQ(address.substr(0, 4), "host");
  EXPECT_EQ(address.substr(5), "80");
  // The text has 7 characters, so 3 from offset 5 would run past the end. The result is empty and
  // not cut down to "80".
  EXPECT_EQ(address.substr(5, 3), "");
  EXPECT_EQ(address.substr(8), "");
}

}  // namespace

// The heap hands a thread back the blocks that it has just freed, as they were left.
TEST(KstdMemory, ABlockComesZeroFilledEvenWhenItWasJustFreedDirty) {
  for (const uint64_t bytes : {1, 24, 100, 1000, 4095, 4096, 100000}) {
    for (int round = 0; round < 20; ++round) {
      auto* block = static_cast<unsigned char*>(kstd::detail::allocate_zeroed(bytes, 1));
      for (uint64_t i = 0; i < bytes; ++i) ASSERT_EQ(block[i], 0) << bytes << " at " << i;
      // Dirties the block before it is freed, so that an allocation in the next round that skips
      // zeroing can be caught.
      std::memset(block, 0xAB, bytes);
      std::free(block);
    }
  }
  // These arguments must give at least four zeroed 8-byte words: three elements and 8 bytes more.
  auto* counted = static_cast<uint64_t*>(kstd::detail::allocate_zeroed(3, 8, 8));
  for (int i = 0; i < 4; ++i) EXPECT_EQ(counted[i], 0u);
  std::free(counted);
}
