/*
 * Makes histograms and counts samples in them. Each factory first brings the requested shape
 * within limits, then looks the name up in StatisticsRecorder, and only for a new name computes
 * the boundaries and registers both them and the histogram. The kinds differ in how their
 * boundaries are spaced: by equal ratios or by equal steps. A factory that checks the shape
 * returns null when the name is already in use with a different one.
 */
#include "base/metrics/histogram.h"

#include <algorithm>
#include <cmath>

#include "base/logging.h"
#include "base/metrics/statistics_recorder.h"

namespace base {
namespace {

using Sample = HistogramBase::Sample;

// The last boundary is kSampleMax and is itself excluded from the last bucket, so the largest
// sample that fits is one less.
constexpr Sample kLargestSample = HistogramBase::kSampleMax - 1;
constexpr size_t kMaxBucketCount = 16383;

// The limited values serve both for making a histogram and for comparing with a known one. A
// minimum of 0 becomes 1 each time, so asking again with 0 still matches.
struct Shape {
  Shape(Sample minimum, Sample maximum, size_t bucket_count)
      : minimum(std::max(minimum, 1)),
        maximum(std::min(maximum, kLargestSample)),
        bucket_count(std::min(bucket_count, kMaxBucketCount)) {}

  Sample minimum;
  Sample maximum;
  size_t bucket_count;
};

// Sets the boundaries between the first, 0, and the last, which is above every sample.
using FillRule = void (*)(const Shape& shape, BucketRanges* ranges);

// Each step spreads what is left evenly over the logarithms, and advances by at least one.
void FillExponential(const Shape& shape, BucketRanges* ranges) {
  const double ln_max = std::log(shape.maximum);
  Sample current = shape.minimum;
  ranges->set_bound(1, current);
  // For 1 to 100 in 5 buckets, the first step is a third of ln 100 and gives 4.64, rounded to 5.
  // Half of what is left then leads to 22, and the last step to 100. The boundaries are 0, 1, 5,
  // 22, 100 and kSampleMax.
  for (size_t i = 2; i < shape.bucket_count; ++i) {
    const double ln_current = std::log(current);
    const double ln_step = (ln_max - ln_current) / static_cast<double>(shape.bucket_count - i);
    // Near the minimum a step can round back to the same number, as 1.09 does to 1. Taking at
    // least current + 1 keeps the boundaries ascending and no bucket empty of values.
    current = std::max(static_cast<Sample>(std::exp(ln_current + ln_step) + 0.5), current + 1);
    ranges->set_bound(i, current);
  }
}

void FillLinear(const Shape& shape, BucketRanges* ranges) {
  // Two buckets would make steps zero, and the division below needs it.
  CHECK_NE(shape.bucket_count, 2u);
  const double steps = static_cast<double>(shape.bucket_count) - 2;
  for (size_t i = 1; i < shape.bucket_count; ++i) {
    const auto taken = static_cast<double>(i - 1);
    // A weighted mean of minimum and maximum. For 1 to 10 in 5 buckets there are 3 steps, and the
    // boundaries set here are 1, 4, 7 and 10.
    const double bound = (shape.minimum * (steps - taken) + shape.maximum * taken) / steps;
    ranges->set_bound(i, static_cast<Sample>(bound + 0.5));
  }
}

const BucketRanges* MakeRanges(const Shape& shape, FillRule fill) {
  CHECK_GE(shape.bucket_count, 1u);
  // One boundary more than buckets, since each bucket needs an upper end. Boundary 0 keeps its
  // initial 0.
  auto ranges = std::make_unique<BucketRanges>(shape.bucket_count + 1);
  fill(shape, ranges.get());
  ranges->set_bound(shape.bucket_count, HistogramBase::kSampleMax);
  // Comes after the last set_bound, because the checksum covers all boundaries.
  ranges->StoreChecksum();
  return StatisticsRecorder::RegisterBounds(std::move(ranges));
}

template <typename Kind, typename... Extra>
HistogramBase* FindOrMake(const std::string& name, const Shape& shape, FillRule fill, int32_t flags,
                          Extra... extra) {
  // A known histogram comes back as it is: the flags, the fill rule and the extra arguments of
  // this call have no effect on it.
  if (HistogramBase* const known = StatisticsRecorder::LookUp(name)) return known;
  auto histogram =
      std::make_unique<Kind>(name, shape.minimum, shape.maximum, MakeRanges(shape, fill), extra...);
  histogram->SetFlagBits(flags);
  return StatisticsRecorder::Register(std::move(histogram));
}

// Expects the limited values of a Shape, since those are what the histogram was made with.
HistogramBase* IfShaped(const Shape& shape, HistogramBase* histogram) {
  return histogram->HasSameShape(shape.minimum, shape.maximum, shape.bucket_count) ? histogram
                                                                                   : nullptr;
}

}  // namespace

HistogramBase* Histogram::FactoryGet(const std::string& name, Sample minimum, Sample maximum,
                                     size_t bucket_count, int32_t flags) {
  const Shape shape(minimum, maximum, bucket_count);
  return IfShaped(shape, FindOrMake<Histogram>(name, shape, FillExponential, flags));
}

HistogramBase* Histogram::FactoryTimeGet(const std::string& name, TimeDelta minimum,
                                         TimeDelta maximum, size_t bucket_count, int32_t flags) {
  // Samples are whole milliseconds. A minimum below one millisecond becomes 0 here and is raised
  // to 1 by Shape.
  return FactoryGet(name, static_cast<Sample>(minimum.InMilliseconds()),
                    static_cast<Sample>(maximum.InMilliseconds()), bucket_count, flags);
}

// The ranges are not owned, and must outlive the histogram.
Histogram::Histogram(const std::string& name, Sample minimum, Sample maximum,
                     const BucketRanges* bucket_ranges)
    : HistogramBase(name),
      bucket_ranges_(bucket_ranges),
      min_(minimum),
      max_(maximum),
      sample_set_(HistogramNameHash(name), bucket_ranges) {}

bool Histogram::HasSameShape(Sample minimum, Sample maximum, size_t bucket_count) const {
  return minimum == min_ && maximum == max_ && bucket_count == this->bucket_count();
}

void Histogram::AddRepeated(Sample value, int32_t count) {
  if (count <= 0) return;
  // A negative value counts as 0 and one that is too large as kLargestSample, so each sample falls
  // between the first and last boundaries. The callback sees the limited value, and once only,
  // whatever the count.
  value = std::clamp(value, 0, kLargestSample);
  sample_set_.Tally(value, count);
  RunSampleCallback(value);
}

std::unique_ptr<SampleVector> Histogram::Snapshot() const {
  auto snapshot = std::make_unique<SampleVector>(sample_set_.id(), bucket_ranges_);
  // Adding to an empty set with the same ranges makes a copy, which the caller owns and later
  // samples do not change.
  snapshot->Add(sample_set_);
  return snapshot;
}

HistogramBase* LinearHistogram::FactoryGet(const std::string& name, Sample minimum, Sample maximum,
                                           size_t bucket_count, int32_t flags) {
  return FactoryGetWithRangeDescription(name, minimum, maximum, bucket_count, flags, nullptr);
}

HistogramBase* LinearHistogram::FactoryGetWithRangeDescription(const std::string& name,
                                                               Sample minimum, Sample maximum,
                                                               size_t bucket_count, int32_t flags,
                                                               const Description* descriptions) {
  const Shape shape(minimum, maximum, bucket_count);
  return IfShaped(shape, FindOrMake<LinearHistogram>(name, shape, FillLinear, flags, descriptions));
}

LinearHistogram::LinearHistogram(const std::string& name, Sample minimum, Sample maximum,
                                 const BucketRanges* bucket_ranges, const Description* descriptions)
    : Histogram(name, minimum, maximum, bucket_ranges) {
  // The array ends at an entry with a null text; a null array means no labels.
  for (; descriptions && descriptions->text; ++descriptions) {
    range_labels_[descriptions->sample] = descriptions->text;
  }
}

HistogramBase* BooleanHistogram::FactoryGet(const std::string& name, int32_t flags) {
  // With one step from 1 to 2 the boundaries are 0, 1, 2 and kSampleMax, so 0 and 1 each get a
  // bucket and anything larger goes to the third.
  return FindOrMake<BooleanHistogram>(name, Shape(1, 2, 3), FillLinear, flags);
}

}  // namespace base
