#pragma once

#include <atomic>
#include <vector>

#include "base/metrics/bucket_ranges.h"
#include "base/metrics/histogram_samples.h"

namespace base {

// One count for each bucket of a boundary table, which must outlive the set. Any thread, without a
// lock: no sample is lost, but a reader may see one in its bucket and not yet in the totals.
// Values must lie inside the table.
class SampleVector final : public HistogramSamples {
 public:
  SampleVector(uint64_t id, const BucketRanges* bucket_ranges);

  size_t FindBucket(int32_t value) const;
  int32_t CountAtIndex(size_t index) const {
    return counts_[index].load(std::memory_order_relaxed);
  }

  void Tally(int32_t value, int32_t count) override;
  int32_t CountOf(int32_t value) const override { return CountAtIndex(FindBucket(value)); }
  std::unique_ptr<SampleCountIterator> MakeIterator() const override;
  bool CombineCounts(SampleCountIterator* buckets, CombineOp op) override;

 private:
  const BucketRanges* const bucket_ranges_;
  std::vector<std::atomic<int32_t>> counts_;
};

}  // namespace base
