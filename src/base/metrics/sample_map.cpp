/*
 * Counts samples in an ordered map that gains an entry when a value is first seen. Recording and
 * merging both end in AddToBucket, but only Tally moves the totals, as a merge's caller has
 * already done so. The ordering gives the iterator its ascending walk.
 */
#include "base/metrics/sample_map.h"

#include "base/wrapping_math.h"

namespace base {
namespace {

// Points into the map it walks, so it must not outlive the SampleMap.
class SampleMapIterator final : public SampleCountIterator {
 public:
  explicit SampleMapIterator(const std::map<int32_t, int32_t>& counts)
      : position_(counts.begin()), end_(counts.end()) {
    SkipEmptyBuckets();
  }

  bool Done() const override { return position_ == end_; }
  void Next() override {
    ++position_;
    SkipEmptyBuckets();
  }
  Bucket Get() const override {
    // The end wraps for the highest value, whose bucket ends at the lowest int32_t.
    return {position_->first, WrappingAdd(position_->first, 1), position_->second};
  }

 private:
  // Subtracting can bring a count back to 0 while its entry stays in the map.
  void SkipEmptyBuckets() {
    while (!Done() && position_->second == 0) ++position_;
  }

  std::map<int32_t, int32_t>::const_iterator position_;
  const std::map<int32_t, int32_t>::const_iterator end_;
};

}  // namespace

void SampleMap::Tally(int32_t value, int32_t count) {
  AddToBucket(value, count);
  TallyTotals(value, count);
}

int32_t SampleMap::CountOf(int32_t value) const {
  const auto entry = count_of_sample_.find(value);
  return entry == count_of_sample_.end() ? 0 : entry->second;
}

std::unique_ptr<SampleCountIterator> SampleMap::MakeIterator() const {
  return std::make_unique<SampleMapIterator>(count_of_sample_);
}

bool SampleMap::CombineCounts(SampleCountIterator* buckets, CombineOp op) {
  for (; !buckets->Done(); buckets->Next()) {
    const auto [min, max, count] = buckets->Get();
    // Accepts only buckets one value wide: {7, 8} fits, {10, 20} does not. The wrapping addition
    // matches Get, so the highest value passes too.
    if (max != WrappingAdd(min, 1)) return false;
    AddToBucket(min, Signed(count, op));
  }
  return true;
}

void SampleMap::AddToBucket(int32_t value, int32_t count) {
  int32_t& held = count_of_sample_[value];
  held = WrappingAdd(held, count);
}

}  // namespace base
