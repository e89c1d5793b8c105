/*
 * Tests histograms from their creation through the factories to the samples, reports and
 * consistency checks that come out of them. Most tests run with the statistics recorder inactive,
 * so that each factory call makes a separate histogram and the name "X" can be used again and
 * again. The recorder's state is shared by the whole process: the test that switches it on here
 * switches it off at its end, and the one that needs unused static state runs in a fresh process.
 */
#include "base/metrics/histogram.h"

#include <gtest/gtest.h>

#include <thread>

#include "base/json/json_writer.h"
#include "base/metrics/sparse_histogram.h"
#include "base/metrics/statistics_recorder.h"
#include "base/pickle.h"
#include "tests/base/metrics/buckets.h"
#include "tests/support/fresh_process.h"

namespace base {
namespace {

using namespace std::string_literals;
using Bounds = std::vector<int32_t>;

// The cast is unchecked, so a sparse histogram must not be passed. The loop includes
// bucket_count() itself, because n buckets have n + 1 bounds.
Bounds BoundsOf(HistogramBase* made) {
  const auto* const histogram = static_cast<Histogram*>(made);
  Bounds bounds;
  for (size_t i = 0; i <= histogram->bucket_count(); ++i) bounds.push_back(histogram->range(i));
  return bounds;
}

// Needs at least four bounds.
Bounds LastFour(const Bounds& bounds) { return {bounds.end() - 4, bounds.end()}; }

// A bar is 73 characters wide whatever its length. More than 72 dashes would make the unsigned
// padding wrap.
std::string Bar(size_t dashes) {
  return std::string(dashes, '-') + 'O' + std::string(72 - dashes, ' ');
}

std::string Report(const HistogramBase* histogram) {
  std::string text;
  histogram->WriteTextGraph(&text);
  return text;
}

TEST(Histogram, LaysOutItsBuckets) {
  const Bounds wide = BoundsOf(Histogram::FactoryGet("X", 1, 10000, 50, 0));
  EXPECT_EQ(Bounds(wide.begin(), wide.begin() + 14),
            (Bounds{0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 12, 14, 17, 20}));
  EXPECT_EQ(LastFour(wide), (Bounds{7083, 8416, 10000, INT32_MAX}));
  // A minimum of zero is raised to 1, and 10 s is 10000 ms, so the layout equals the one above.
  EXPECT_EQ(
      BoundsOf(Histogram::FactoryTimeGet("X", TimeDelta(), TimeDelta::FromSeconds(10), 50, 0)),
      wide);
  EXPECT_EQ(LastFour(BoundsOf(Histogram::FactoryGet("X", 1, 50, 50, 0))),
            (Bounds{47, 48, 50, INT32_MAX}));
  EXPECT_EQ(BoundsOf(Histogram::FactoryGet("X", 5, 9, 1, 0)), (Bounds{0, INT32_MAX}));
  // Even steps from 1 to 6 give 1, 2.67, 4.33 and 6, which round to 1, 3, 4 and 6. The outer
  // bounds 0 and INT32_MAX are added around them.
  EXPECT_EQ(BoundsOf(LinearHistogram::FactoryGet("X", 1, 6, 5, 0)),
            (Bounds{0, 1, 3, 4, 6, INT32_MAX}));
  EXPECT_EQ(BoundsOf(BooleanHistogram::FactoryGet("X", 0)), (Bounds{0, 1, 2, INT32_MAX}));

  // Every argument is out of range and gets pulled in: the minimum to 1, the maximum to INT32_MAX
  // - 1, the bucket count to 16383.
  const HistogramBase* const largest = Histogram::FactoryGet("X", 0, INT32_MAX, 20000, 1);
  EXPECT_TRUE(largest->HasSameShape(1, INT32_MAX - 1, 16383));
  EXPECT_EQ(largest->CheckCounts(*largest->CopySampleSet()), 0);
}

TEST(Histogram, ClampsSamplesUnlessItIsSparse) {
  // The counts of 0 and -1 add nothing. True is stored as 1, and 1999 microseconds are cut to 1
  // ms, which makes two samples of 1.
  const auto fill = [](HistogramBase* histogram) {
    histogram->Add(-5);
    histogram->Add(INT32_MAX);
    histogram->AddRepeated(2, 0);
    histogram->AddRepeated(2, -1);
    histogram->AddBoolean(true);
    histogram->AddTime(TimeDelta::FromMicroseconds(1999));
    return histogram->CopySampleSet();
  };
  const auto linear = fill(LinearHistogram::FactoryGet("X", 1, 3, 4, 0));
  EXPECT_EQ(BucketsOf(*linear), (Buckets{{0, 1, 1}, {1, 2, 2}, {3, INT32_MAX, 1}}));
  // -5 is clamped to 0 and INT32_MAX to INT32_MAX - 1; the two samples of 1 bring the sum to
  // INT32_MAX + 1.
  EXPECT_EQ(linear->sum(), int64_t{INT32_MAX} + 1);
  EXPECT_EQ(BucketsOf(*fill(SparseHistogram::FactoryGet("X", 0))),
            (Buckets{{-5, -4, 1}, {1, 2, 2}, {INT32_MAX, INT32_MIN, 1}}));
}

TEST(Histogram, LosesNoSampleToOtherThreads) {
  for (HistogramBase* histogram :
       {Histogram::FactoryGet("X", 1, 100, 10, 0), SparseHistogram::FactoryGet("X", 0)}) {
    std::vector<std::jthread> threads;
    for (int i = 0; i < 4; ++i) {
      threads.emplace_back([histogram] {
        for (int n = 0; n < 20000; ++n) histogram->Add(3);
        // A thread that finishes early reads the histogram while others still add to it.
        Report(histogram);
      });
    }
    // Joins the threads, so that the counts below are final.
    threads.clear();
    const auto samples = histogram->CopySampleSet();
    EXPECT_EQ(std::make_tuple(samples->CountOf(3), samples->sample_total(), samples->sum()),
              std::make_tuple(80000, 80000, 240000));
  }
}

TEST(HistogramReport, CollapsesEmptyRunsAndScalesBars) {
  HistogramBase* const histogram = Histogram::FactoryGet("X", 1, 50, 50, 0);
  std::string html;
  histogram->WriteHtmlText(&html);
  EXPECT_EQ(html, "<PRE>Histogram: X recorded 0 samples<br>0 ... <br></PRE>");

  histogram->AddRepeated(3, 2);
  histogram->Add(10);
  // The fullest bucket gets 72 dashes, and half its count gets 36. The share in braces is that of
  // the samples in the buckets before: 2 of 3 for the row of 10. A run of empty buckets becomes
  // one row of dots.
  EXPECT_EQ(Report(histogram), "Histogram: X recorded 3 samples, average = 5.3\n0   ... \n3   " +
                                   Bar(72) + " (2 = 66.7%) {0.0%}\n4   ... \n10  " + Bar(36) +
                                   " (1 = 33.3%) {66.7%}\n11  ... \n");
}

TEST(HistogramReport, UsesDescriptionsAndHexadecimalLabels) {
  // The null text ends the list.
  const LinearHistogram::Description descriptions[] = {{10, "unused"}, {11, "Timer"}, {0, nullptr}};
  HistogramBase* const histogram =
      LinearHistogram::FactoryGetWithRangeDescription("L", 10, 13, 5, 0x8001, descriptions);
  histogram->AddRepeated(0, 10);
  histogram->AddRepeated(11, 2);
  histogram->AddRepeated(13, 8);
  // Bars follow the count divided by the bucket's width. Ten samples spread over 0 to 10 are 1 per
  // value and get half the bar of the two at 11, while eight in the bucket that reaches INT32_MAX
  // get none. The empty bucket at 10 has a description and no row; the empty one at 12 has no
  // description and keeps its row. Of the flags 0x8001 the heading shows only 0x1.
  EXPECT_EQ(Report(histogram),
            "Histogram: L recorded 20 samples, average = 6.3 (flags = 0x1)\n0      " + Bar(36) +
                " (10 = 50.0%)\nTimer  " + Bar(72) + " (2 = 10.0%) {50.0%}\n0xc    " + Bar(0) +
                " (0 = 0.0%) {60.0%}\n0xd    " + Bar(0) + " (8 = 40.0%) {60.0%}\n");
}

TEST(HistogramReport, ListsEachSparseSample) {
  HistogramBase* const histogram = SparseHistogram::FactoryGet("S", 0);
  histogram->AddRepeated(100, 3);
  histogram->Add(-5);
  EXPECT_EQ(Report(histogram), "Histogram: S recorded 4 samples\n-5   " + Bar(24) +
                                   " (1 = 25.0%)\n100  " + Bar(72) + " (3 = 75.0%)\n");
}

TEST(HistogramReport, DescribesTheLayoutAsValuesAndInAPickle) {
  HistogramBase* const histogram = BooleanHistogram::FactoryGet("B", 1);
  histogram->AddBoolean(false);
  // 7 lies above the boolean values and lands in the last bucket, yet it enters the sum unchanged:
  // 2 * 7 = 14.
  histogram->AddRepeated(7, 2);

  DictionaryValue description;
  auto rows = std::make_unique<ListValue>();
  int32_t count = 0;
  int64_t sum = 0;
  histogram->ParametersAsValue(&description);
  histogram->BucketsAsValue(&count, &sum, rows.get());
  description.Set("rows", std::move(rows));
  std::string json;
  JSONWriter::Write(description, &json);
  // The last bucket has no "high", since its upper end is just INT32_MAX.
  EXPECT_EQ(json, R"({"bucket_count":3,"max":2,"min":1,"rows":[{"count":1,"high":1,"low":0},)"
                  R"({"count":2,"low":2}],"type":"BOOLEAN_HISTOGRAM"})");
  EXPECT_TRUE(count == 3 && sum == 14);

  Pickle pickle;
  EXPECT_TRUE(histogram->SaveIdentity(&pickle));
  // Skips the pickle's four-byte header. The s suffix keeps the zero bytes, at which a plain
  // literal would end. The last four bytes are the checksum 0x3EB2A456 of the bounds 0, 1, 2 and
  // INT32_MAX, low byte first.
  EXPECT_EQ(std::string(pickle.data(), pickle.size()).substr(4),
            "\1\0\0\0B\0\0\0\1\0\0\0\1\0\0\0\2\0\0\0\3\0\0\0\0\0\0\0\x56\xA4\xB2\x3E"s);
}

TEST(HistogramCheck, InAFreshProcessFindsAndRecordsCorruptedCounts) {
  // The check keeps the histograms that it first made, and the registry must see those.
  kiv_test::InFreshProcess([] {
    StatisticsRecorder::SetActiveForTesting(true);
    const HistogramBase* const histogram = BooleanHistogram::FactoryGet("B", 0);
    // The pickled total is 10 plus the excess, while the only bucket holds 10. A gap of 5 either
    // way is tolerated; 6 too many reports 4, and 7 too few reports 8.
    for (const auto& [excess, faults] : {std::pair{0, 0}, {5, 0}, {6, 4}, {-5, 0}, {-7, 8}}) {
      Pickle pickle;
      pickle.WriteInt64(0);
      for (const int field : {10 + excess, 0, 1, 10}) pickle.WriteInt(field);
      PickleIterator reader(pickle);
      const auto samples = histogram->CopySampleSet();
      ASSERT_TRUE(samples->AddPickled(&reader));
      EXPECT_EQ(histogram->CheckCounts(*samples), faults) << excess;
    }
    const auto recorded = [](const char* name) {
      return StatisticsRecorder::LookUp(name)->CopySampleSet()->sum();
    };
    // Tolerated gaps are recorded as well, so both sums include the 5.
    EXPECT_EQ(recorded("Histogram.InconsistentCountHigh"), 5 + 6);
    EXPECT_EQ(recorded("Histogram.InconsistentCountLow"), 5 + 7);
  });
}

TEST(HistogramCheck, FindsCorruptedBoundaries) {
  BucketRanges ranges = RangesOf({0, 1, 5, 9, INT32_MAX});
  const Histogram histogram("X", 1, 9, &ranges);
  // The histogram points at these bounds and sees the change. 6 still lies between 1 and 9, so
  // only the checksum fails.
  ranges.set_bound(2, 6);
  EXPECT_EQ(histogram.CheckCounts(*histogram.CopySampleSet()), Histogram::kChecksumBroken);
  // Now two bounds are equal, and the refreshed checksum leaves the order as the only fault.
  ranges.set_bound(2, 9);
  ranges.StoreChecksum();
  EXPECT_EQ(histogram.CheckCounts(*histogram.CopySampleSet()), Histogram::kOrderBroken);
}

TEST(StatisticsRecorder, SharesHistogramsOnlyWhileActive) {
  const auto make = [](int maximum) { return Histogram::FactoryGet("Shared", 1, maximum, 5, 0); };
  EXPECT_FALSE(StatisticsRecorder::IsActive());
  EXPECT_NE(make(10), make(10));

  StatisticsRecorder::SetActiveForTesting(true);
  std::vector<int> seen;
  StatisticsRecorder::SetCallbackForTesting("Shared", [&](int sample) { seen.push_back(sample); });
  HistogramBase* const shared = make(10);
  EXPECT_EQ(make(10), shared);
  // A known name with another layout gives null. The sparse factory below does not compare layouts
  // and returns the existing histogram, although its type differs.
  EXPECT_EQ(make(11), nullptr);
  EXPECT_EQ(SparseHistogram::FactoryGet("Shared", 0), shared);
  EXPECT_EQ(StatisticsRecorder::Register(std::make_unique<SparseHistogram>("Shared")), shared);
  shared->Add(-1);
  shared->Add(7);
  // The callback gets the clamped value, so -1 arrives as 0.
  EXPECT_EQ(seen, (std::vector{0, 7}));

  const auto table = [](int32_t last) {
    return StatisticsRecorder::RegisterBounds(std::make_unique<BucketRanges>(RangesOf({0, last})));
  };
  // Tables with equal bounds are merged into the one registered first.
  EXPECT_EQ(table(4), table(4));
  EXPECT_NE(table(4), table(5));
  // Tests that reuse the name "X" with different layouts depend on the recorder being off.
  StatisticsRecorder::SetActiveForTesting(false);
}

}  // namespace
}  // namespace base
