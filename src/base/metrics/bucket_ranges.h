#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace base {

// The ascending boundaries of a histogram's buckets: bucket i holds the values from range(i) up to
// but not including range(i + 1). Filled once, and only read afterwards.
class BucketRanges {
 public:
  // All boundaries start as 0.
  explicit BucketRanges(size_t num_ranges) : bounds_(num_ranges) {}

  int32_t range(size_t i) const { return bounds_[i]; }
  void set_bound(size_t i, int32_t value);

  size_t bound_count() const { return bounds_.size(); }
  size_t bucket_count() const { return bounds_.empty() ? 0 : bounds_.size() - 1; }

  uint32_t checksum() const { return checksum_; }
  uint32_t ComputeChecksum() const;
  void StoreChecksum() { checksum_ = ComputeChecksum(); }
  bool ChecksumHolds() const { return ComputeChecksum() == checksum_; }

  bool EqualBounds(const BucketRanges& other) const {
    return checksum_ == other.checksum_ && bounds_ == other.bounds_;
  }

 private:
  std::vector<int32_t> bounds_;
  uint32_t checksum_ = 0;
};

}  // namespace base
