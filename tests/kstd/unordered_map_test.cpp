/*
 * Checks kstd::unordered_map with string keys and values: growth, copying and moving, awkward
 * keys, and the hash and control bytes it must keep. The tests work through the public interface
 * except for the last, which reads the map's memory.
 */
#include "kiv/kstd/unordered_map.h"

#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <string>
#include <utility>

namespace {

using Map = kstd::unordered_map<kstd::string, kstd::string>;

TEST(KstdMap, GrowsAtSevenEighthsAndFindsEveryEntry) {
  // Entry i is the capacity after i + 1 insertions. A capacity of 15 takes 14 entries, seven
  // eighths of 16, so the 15th raises it to 31.
  constexpr uint64_t kCapacities[] = {1, 3, 3, 7, 7, 7, 7, 15, 15, 15, 15, 15, 15, 15, 31};
  Map map;
  EXPECT_FALSE(map.contains("0"));
  for (size_t i = 0; i < 1000; ++i) {
    map[std::to_string(i)] = "value " + std::to_string(i);
    // A search for a missing key must also end when the table is as full as it may get.
    EXPECT_FALSE(map.contains("absent"));
    if (i >= std::size(kCapacities)) continue;
    EXPECT_EQ(map.capacity(), kCapacities[i]);
  }
  for (int i = 0; i < 1000; ++i) EXPECT_EQ(map[std::to_string(i)], "value " + std::to_string(i));
  EXPECT_EQ(map.size(), 1000u);
  EXPECT_EQ(std::distance(map.begin(), map.end()), 1000);
}

TEST(KstdMap, CopiesAreDeepAndMovesLeaveAnEmptyMap) {
  Map map = {{"a", "1"}, {"b", "2"}};
  Map& same = map;
  map = same;
  map = std::move(same);

  Map copy = map;
  map["a"] = "changed";
  copy["c"] = "3";
  copy["d"] = "4";
  EXPECT_EQ(copy.find("a")->second, "1");
  EXPECT_EQ(map.size(), 2u);

  copy = std::move(map);
  EXPECT_EQ(copy.find("a")->second, "changed");
  EXPECT_EQ(map.begin(), map.end());
  copy.clear();
  EXPECT_EQ(copy.capacity(), 0u);
  copy["again"] = "5";
  EXPECT_EQ(copy.size(), 1u);
}

TEST(KstdMap, AValueOfTheMapCanServeAsAKeyWhileItGrows) {
  Map map = {{"a", "b"}};
  // The key refers to a value stored in the map, and adding the second entry moves the storage
  // from capacity 1 to 3. The key must stay readable until the new entry has been made.
  map[map.find("a")->second] = "c";
  EXPECT_EQ(map["b"], "c");
}

TEST(KstdMap, TheEmptyKeyIsFoundOnlyByAStringWithoutABuffer) {
  // An entry stored under "" is found by "" but not by a default-constructed string, although both
  // are empty text.
  Map map = {{"", "value"}};
  EXPECT_TRUE(map.contains(""));
  EXPECT_FALSE(map.contains(kstd::string()));
}

// Code built from another release of the headers probes the same bytes.
TEST(KstdMap, HashAndControlBytesAreFixed) {
  EXPECT_EQ(kstd::hash<kstd::string>()(""), 0u);
  // This is the 64-bit FNV-1a hash of "a". Empty text gives 0 instead of FNV's usual starting
  // value.
  EXPECT_EQ(kstd::hash<kstd::string>()("a"), 0xaf63dc4c8601ec8cu);

  const Map map = {{"a", ""}, {"b", ""}};
  const uint8_t* control = nullptr;
  // Reads the first pointer in the map object, so the control pointer must remain its first
  // member.
  std::memcpy(&control, &map, sizeof(control));
  const std::basic_string<uint8_t> expected = {0xc, 0x64, 0x80, 0xff, 0xc, 0x64, 0x80, 0x80};
  EXPECT_EQ(std::basic_string<uint8_t>(control, expected.size()), expected);
}

}  // namespace
