/*
 * Converts between the metrics classes and plain vectors, so that a test can compare a whole
 * sample set, or state a whole bucket layout, in one expression.
 */
#pragma once

#include <vector>

#include "base/metrics/bucket_ranges.h"
#include "base/metrics/histogram_samples.h"

namespace base {

using Buckets = std::vector<SampleCountIterator::Bucket>;

inline Buckets BucketsOf(const HistogramSamples& samples) {
  Buckets buckets;
  for (const auto walk = samples.MakeIterator(); !walk->Done(); walk->Next()) {
    buckets.push_back(walk->Get());
  }
  return buckets;
}

inline BucketRanges RangesOf(const std::vector<int32_t>& bounds) {
  BucketRanges ranges(bounds.size());
  for (size_t i = 0; i < bounds.size(); ++i) ranges.set_bound(i, bounds[i]);
  // Comes last because the checksum covers the bounds set above.
  ranges.StoreChecksum();
  return ranges;
}

}  // namespace base
