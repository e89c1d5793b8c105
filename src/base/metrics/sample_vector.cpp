/*
 * Keeps an atomic count for each bucket of a boundary table. Recording finds the bucket by binary
 * search, while merging walks the table and the incoming buckets side by side. The vector is sized
 * once in the constructor and never resized, which is what lets threads add to its elements
 * without a lock.
 */
#include "base/metrics/sample_vector.h"

#include "base/logging.h"

namespace base {
namespace {

// Reads the live counts, so one may change between the skip and Get while samples arrive.
class SampleVectorIterator final : public SampleCountIterator {
 public:
  SampleVectorIterator(const SampleVector* samples, const BucketRanges* ranges)
      : samples_(samples), ranges_(ranges) {
    SkipEmptyBuckets();
  }

  bool Done() const override { return index_ >= ranges_->bucket_count(); }
  void Next() override {
    ++index_;
    SkipEmptyBuckets();
  }
  Bucket Get() const override {
    return {ranges_->range(index_), ranges_->range(index_ + 1), samples_->CountAtIndex(index_)};
  }
  bool CurrentIndex(size_t* index) const override {
    if (index) *index = index_;
    return true;
  }

 private:
  void SkipEmptyBuckets() {
    while (!Done() && samples_->CountAtIndex(index_) == 0) ++index_;
  }

  const SampleVector* const samples_;
  const BucketRanges* const ranges_;
  size_t index_ = 0;
};

}  // namespace

SampleVector::SampleVector(uint64_t id, const BucketRanges* bucket_ranges)
    : HistogramSamples(id), bucket_ranges_(bucket_ranges), counts_(bucket_ranges->bucket_count()) {
  CHECK_GE(bucket_ranges_->bucket_count(), 1u);
}

// Keeps range(under) <= value < range(over) and halves the gap until the two are neighbours. With
// boundaries 0, 1, 10, 100, 1000 and the value 10, `under` moves to 2, `over` to 3, and the result
// is bucket 2.
size_t SampleVector::FindBucket(int32_t value) const {
  const size_t bucket_count = bucket_ranges_->bucket_count();
  // These two checks establish the search's invariant. The table's last boundary is itself
  // outside.
  CHECK_GE(value, bucket_ranges_->range(0));
  CHECK_LT(value, bucket_ranges_->range(bucket_count));
  size_t under = 0;
  for (size_t over = bucket_count; over - under > 1;) {
    const size_t mid = under + (over - under) / 2;
    (bucket_ranges_->range(mid) > value ? over : under) = mid;
  }
  return under;
}

void SampleVector::Tally(int32_t value, int32_t count) {
  counts_[FindBucket(value)].fetch_add(count, std::memory_order_relaxed);
  TallyTotals(value, count);
}

std::unique_ptr<SampleCountIterator> SampleVector::MakeIterator() const {
  return std::make_unique<SampleVectorIterator>(this, bucket_ranges_);
}

// Needs ascending input, since `index` never moves back. With boundaries 0, 1, 10, 100, the bucket
// {1, 10} passes index 0 and merges at 1, whereas {1, 5} starts there but ends elsewhere and
// returns false.
bool SampleVector::CombineCounts(SampleCountIterator* buckets, CombineOp op) {
  for (size_t index = 0; index < counts_.size() && !buckets->Done();) {
    const auto [min, max, count] = buckets->Get();
    if (min == bucket_ranges_->range(index) && max == bucket_ranges_->range(index + 1)) {
      counts_[index].fetch_add(Signed(count, op), std::memory_order_relaxed);
      buckets->Next();
    } else if (min > bucket_ranges_->range(index)) {
      ++index;
    } else {
      return false;
    }
  }
  // False if the table ran out first; empty input is a success.
  return buckets->Done();
}

}  // namespace base
