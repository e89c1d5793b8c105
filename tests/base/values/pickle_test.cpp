/*
 * Checks the byte layout of a pickle, how it is read back, and how its memory grows. Values are
 * appended after a four-byte header holding the payload size, each padded to four bytes, and an
 * iterator must read them in the same order. Broken blocks must fail cleanly, and a pickle that
 * merely views foreign bytes cannot be written to.
 */
#include "base/pickle.h"

#include <gtest/gtest.h>

#include <vector>

namespace base {
namespace {

using namespace std::string_literals;

TEST(Pickle, PadsValuesAndReadsThemBackInOrder) {
  Pickle pickle;
  pickle.WriteBytes("\1bcde", 5);
  pickle.WriteInt(-2);
  pickle.WriteString("");
  pickle.WriteString("xy");
  pickle.WriteInt64(INT64_MIN);
  // The header says 32: the 5 bytes padded to 8, 4 for the int, 4 for the length of the empty
  // string, 8 for a length and "xy" with padding, and 8 for the wide integer. The literal's s
  // suffix keeps the embedded zeros.
  EXPECT_EQ(std::string(pickle.data(), pickle.size()),
            "\x20\0\0\0\1bcde\0\0\0\xFE\xFF\xFF\xFF\0\0\0\0\2\0\0\0xy\0\0\0\0\0\0\0\0\0\x80"s);

  PickleIterator reader(pickle);
  bool flag = false;
  const char* bytes = nullptr;
  int number = 0;
  std::string empty = "stale";
  std::string text;
  int64_t wide = 0;
  // The bool consumes the first four bytes, which are not zero, so the single byte read next is
  // "e". The reader then skips the padding to reach -2.
  ASSERT_TRUE(reader.ReadBool(&flag) && reader.ReadBytes(&bytes, 1) && reader.ReadInt(&number) &&
              reader.ReadString(&empty) && reader.ReadString(&text) && reader.ReadInt64(&wide));
  EXPECT_EQ(std::tie(flag, *bytes, number, empty, text, wide),
            std::make_tuple(true, 'e', -2, "", "xy", INT64_MIN));
  EXPECT_FALSE(reader.ReadBool(&flag));
}

TEST(Pickle, AReadPastTheEndFailsAndEndsTheIterator) {
  const std::pair<const char*, std::string> blocks[] = {
      {"three bytes left", "\3\0\0\0abc"s},
      {"text longer than the rest", "\x08\0\0\0\5\0\0\0wxyz"s},
      {"negative length", "\x08\0\0\0\xFF\xFF\xFF\xFFwxyz"s},
      {"header promises too much", "\x09\0\0\0\1\0\0\0wxyz"s},
      {"no header", "\0\0"s},
  };
  // A failed read must leave its output alone and make later reads fail too, even where four bytes
  // would remain for a bool. In the case of the header that promises too much, the string itself
  // would fit, but 9 bytes are announced and 8 are there.
  for (const auto& [what, block] : blocks) {
    const Pickle pickle(block.data(), block.size());
    PickleIterator reader(pickle);
    std::string text = "kept";
    bool flag = false;
    EXPECT_FALSE(reader.ReadString(&text)) << what;
    EXPECT_FALSE(reader.ReadBool(&flag)) << what;
    EXPECT_EQ(text, "kept") << what;
  }
}

TEST(Pickle, DoublesAndThenStaysJustUnderWholePages) {
  Pickle pickle;
  std::vector<size_t> capacities;
  for (int i = 0; i < 3000; ++i) {
    // Takes off the four header bytes to leave the payload capacity.
    const size_t capacity = pickle.GetTotalAllocatedSize() - 4;
    if (capacities.empty() || capacities.back() != capacity) capacities.push_back(capacity);
    pickle.WriteInt(i);
  }
  // The ints need 12000 bytes. Capacity doubles up to 4096 and then becomes 8192 - 64 and 16384 -
  // 64.
  EXPECT_EQ(capacities, (std::vector<size_t>{64, 128, 256, 512, 1024, 2048, 4096, 8128, 16320}));
  PickleIterator reader(pickle);
  for (int i = 0, read = -1; i < 3000; ++i) ASSERT_TRUE(reader.ReadInt(&read) && read == i);

  Pickle jump;
  jump.WriteString(std::string(1000, 'x'));
  // The string needs 1004 bytes, more than a doubling to 128 gives, so the capacity goes straight
  // to 1024.
  EXPECT_EQ(jump.GetTotalAllocatedSize(), 4u + 1024);
}

TEST(PickleDeathTest, AViewCannotBeWritten) {
  Pickle view("\0\0\0\0", 4);
  EXPECT_EQ(view.GetTotalAllocatedSize(), 0u);
  EXPECT_DEATH(view.WriteInt(1), "capacity_after_header_ != kCapacityReadOnly");
}

}  // namespace
}  // namespace base
