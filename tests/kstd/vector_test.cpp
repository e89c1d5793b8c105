#include "kiv/kstd/vector.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <utility>

#include "kiv/kstd/optional.h"
#include "kiv/kstd/string.h"

namespace {

using testing::ElementsAre;

TEST(KstdVector, GrowsByARisingStepAndKeepsItsElements) {
  kstd::vector<kstd::string> list;
  EXPECT_EQ(list.data(), nullptr);
  for (int i = 0; i < 16; ++i) {
    list.push_back(std::to_string(i));
    EXPECT_EQ(list.capacity(), i < 15 ? 15u : 31u);
  }
  list.append(list.data(), list.size());
  EXPECT_EQ(list.capacity(), 48u);
  EXPECT_EQ(list.growth_step(), 18u);
  for (int i = 0; i < 32; ++i) EXPECT_EQ(list[i], std::to_string(i % 16));
}

TEST(KstdVector, AReservedCapacityIsFilledWithoutGrowing) {
  kstd::vector<kstd::string> list;
  list.reserve(2);
  list.push_back("a");
  list.push_back("b");
  EXPECT_EQ(list.capacity(), 2u);
  EXPECT_EQ(kstd::vector<kstd::string>(list).capacity(), 2u);
}

TEST(KstdVector, ShrinkingLetsGoOfElementsOnceAndLeavesEmptyOnes) {
  const auto shared = std::make_shared<int>();
  {
    kstd::vector<std::shared_ptr<int>> list = {shared, shared, shared};
    list.resize(1);
    EXPECT_EQ(shared.use_count(), 2);
    list.resize(3);
    EXPECT_THAT(list, ElementsAre(shared, nullptr, nullptr));
  }
  EXPECT_EQ(shared.use_count(), 1);

  kstd::vector<uint32_t> numbers = {1, 2, 3};
  numbers.resize(1);
  numbers.resize(4);
  EXPECT_THAT(numbers, ElementsAre(1, 0, 0, 0));
  numbers.clear();
  numbers.reserve(0);
  EXPECT_EQ(numbers.data(), nullptr);
}

TEST(KstdVector, CopiesAreDeepAndMovesLeaveAnEmptyVector) {
  kstd::vector<kstd::string> list = {"a", "b"};
  kstd::vector<kstd::string>& same = list;
  list = same;
  list = std::move(same);

  kstd::vector<kstd::string> copy = {"x", "y", "z"};
  copy = list;
  list[0] = "changed";
  EXPECT_THAT(copy, ElementsAre("a", "b"));

  copy = std::move(list);
  EXPECT_THAT(copy, ElementsAre("changed", "b"));
  list.push_back("again");
  EXPECT_THAT(list, ElementsAre("again"));
}

TEST(KstdVector, AnArrayIsReleasedByTheHooksThatMadeIt) {
  static int live_arrays = 0;
  {
    kstd::vector<uint32_t> numbers(
        [](uint64_t count) {
          ++live_arrays;
          return new uint32_t[count]();
        },
        [](uint32_t** array) {
          --live_arrays;
          delete[] std::exchange(*array, nullptr);
        });
    numbers.resize(1);
    numbers.resize(100);
    const kstd::vector<uint32_t> moved = std::move(numbers);
    EXPECT_EQ(live_arrays, 1);
    const kstd::vector<uint32_t> copy = moved;
    EXPECT_EQ(live_arrays, 2) << "a copy of plain values takes the hooks";
  }
  EXPECT_EQ(live_arrays, 0);
}

TEST(KstdVector, AFailedGrowthChangesNothing) {
  static int allowed = 0;
  struct Fragile {
    Fragile() {
      if (allowed-- == 0) throw std::runtime_error("no more");
    }
    kstd::string text = "held";
  };
  kstd::vector<Fragile> list;
  allowed = 5;
  list.reserve(2);
  list.resize(2);

  EXPECT_THROW(list.resize(3), std::runtime_error);
  EXPECT_THROW(list.reserve(uint64_t{1} << 61), std::bad_alloc);
  EXPECT_EQ(list.size(), 2u);
  EXPECT_EQ(list[1].text, "held");
}

TEST(KstdOptional, HoldsAnEmptyValueWhileAbsent) {
  kstd::optional<kstd::string> text;
  EXPECT_FALSE(text);
  EXPECT_EQ(*text, "");
  EXPECT_EQ(text.value_or("fallback"), "fallback");
  EXPECT_NE(text, kstd::optional<kstd::string>(""));

  text = "value";
  kstd::optional<kstd::string>& same = text;
  text = same;
  const kstd::optional<kstd::string> copy = text;
  const kstd::optional<kstd::string> moved = std::move(text);
  EXPECT_EQ(*copy, "value");
  EXPECT_EQ(copy, moved);

  text = copy;
  text.reset();
  EXPECT_EQ(text, kstd::nullopt);
  EXPECT_EQ(*text, "");

  const kstd::optional<bool> flag = false;
  EXPECT_TRUE(flag.has_value());
}

}  // namespace
