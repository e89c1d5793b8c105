/*
 * Exercises the dense and the sparse sample store through their common base: tallying,
 * subtracting, iterating and pickling. Some tests write a pickle by hand, which fixes its layout:
 * the sum, the total count, then minimum, maximum and count for each bucket.
 */
#include <gtest/gtest.h>

#include "base/metrics/sample_map.h"
#include "base/metrics/sample_vector.h"
#include "base/pickle.h"
#include "tests/base/metrics/buckets.h"

namespace base {
namespace {

// Writes 32-bit fields only, so a caller gives the 64-bit sum as two of them, low half first: {9,
// 0} is 9.
bool AddPickledInts(HistogramSamples* samples, const std::vector<int>& fields) {
  Pickle pickle;
  for (const int field : fields) pickle.WriteInt(field);
  PickleIterator reader(pickle);
  return samples->AddPickled(&reader);
}

TEST(HistogramSamples, ChecksumsAndNameHashesHaveKnownValues) {
  EXPECT_EQ(RangesOf({0, 1, 2, INT32_MAX}).checksum(), 0x3EB2A456u);
  EXPECT_EQ(RangesOf({}).checksum(), 0u);
  EXPECT_EQ(HistogramNameHash("abc"), 0x900150983CD24FB0u);
  std::string two_blocks;
  // 80 characters, so the input runs past a single 64-byte block.
  for (int i = 0; i < 8; ++i) two_blocks += "1234567890";
  EXPECT_EQ(HistogramNameHash(two_blocks), 0x57EDF4A22BE3C955u);
}

TEST(HistogramSamples, SurviveAPickleWithASumBeyond32Bits) {
  const BucketRanges ranges = RangesOf({0, 1, 5, 10, INT32_MAX});
  SampleVector samples(1, &ranges);
  EXPECT_EQ(BucketsOf(samples), Buckets());
  samples.Tally(1, 2);
  samples.Tally(4, 3);
  samples.Tally(100000, 100000);
  Pickle pickle;
  samples.SaveToPickle(&pickle);
  // Header, sum and total, then 12 bytes for each bucket in use. Empty buckets are not written: 1
  // and 4 share the bucket from 1 to 5, and 100000 falls in the last one.
  EXPECT_EQ(pickle.size(), 4u + 8 + 4 + 2 * 12);

  SampleVector copy(1, &ranges);
  PickleIterator reader(pickle);
  EXPECT_TRUE(copy.AddPickled(&reader));
  EXPECT_EQ(BucketsOf(copy), (Buckets{{1, 5, 5}, {10, INT32_MAX, 100000}}));
  EXPECT_EQ(copy.sum(), 10'000'000'014);
  EXPECT_EQ(copy.sample_total(), 100005);
  size_t index = 0;
  // The iterator starts at the first bucket that holds something, which is index 1 because nothing
  // was tallied below 1.
  EXPECT_TRUE(copy.MakeIterator()->CurrentIndex(&index) && index == 1);
}

TEST(HistogramSamples, AddPickledStopsAtWhatDoesNotFit) {
  const struct {
    const char* what;
    std::vector<int> fields;  // The sum takes two.
    bool accepted;
    int64_t sum;
    Buckets merged;
  } cases[] = {
      {"no sum", {9}, false, 0, {}},
      {"no count", {9, 0}, false, 0, {}},
      {"cut-off bucket", {9, 0, 4, 1, 2, 4, 2, 3}, true, 9, {{1, 2, 4}}},
      {"too wide", {9, 0, 4, 0, 1, 1, 1, 3, 4}, false, 9, {{0, 1, 1}}},
  };
  const BucketRanges ranges = RangesOf({0, 1, 2, 3, 4});
  // Whatever was merged before the bad field stays merged. An incomplete last bucket simply ends
  // the reading and is accepted, while a bucket from 1 to 3, wider than one value, is rejected
  // after {0, 1, 1} has gone in.
  for (const auto& c : cases) {
    SampleVector vector(1, &ranges);
    SampleMap map(1);
    for (HistogramSamples* samples : std::vector<HistogramSamples*>{&vector, &map}) {
      EXPECT_EQ(AddPickledInts(samples, c.fields), c.accepted) << c.what;
      EXPECT_EQ(samples->sum(), c.sum) << c.what;
      EXPECT_EQ(BucketsOf(*samples), c.merged) << c.what;
    }
  }

  SampleVector vector(1, &ranges);
  // The bounds end at 4, so there is no bucket from 4 to 5.
  EXPECT_FALSE(AddPickledInts(&vector, {0, 0, 1, 4, 5, 1})) << "past the last bucket";
  EXPECT_FALSE(AddPickledInts(&vector, {0, 0, 2, 2, 3, 1, 1, 2, 1})) << "descending";
}

TEST(HistogramSamples, SubtractingHidesEmptiedBucketsButNotNegativeOnes) {
  SampleMap samples(1);
  SampleMap taken(1);
  samples.Tally(7, 2);
  samples.Tally(INT32_MAX, 1);
  taken.Tally(7, 2);
  taken.Tally(-5, 3);
  samples.Subtract(taken);
  // Value 7 drops to 0 and disappears, while -5 falls to -3 and stays visible. The upper end of
  // the INT32_MAX bucket wraps to INT32_MIN. The sum is INT32_MAX + 14 less -1.
  EXPECT_EQ(BucketsOf(samples), (Buckets{{-5, -4, -3}, {INT32_MAX, INT32_MIN, 1}}));
  EXPECT_EQ(samples.sum(), int64_t{INT32_MAX} + 15);
  EXPECT_EQ(samples.sample_total(), -2);
}

}  // namespace
}  // namespace base
