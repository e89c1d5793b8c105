#include "base/metrics/bucket_ranges.h"

#include "base/logging.h"

namespace base {

void BucketRanges::set_bound(size_t i, int32_t value) {
  CHECK_GE(value, 0);
  bounds_[i] = value;
}

// CRC-32 over the little-endian boundaries, but starting from their number and not inverted.
uint32_t BucketRanges::ComputeChecksum() const {
  constexpr uint32_t kReflectedPolynomial = 0xEDB88320;
  auto checksum = static_cast<uint32_t>(bounds_.size());
  for (const int32_t bound : bounds_) {
    checksum ^= static_cast<uint32_t>(bound);
    for (int bit = 0; bit < 32; ++bit) {
      checksum = (checksum >> 1) ^ (checksum & 1 ? kReflectedPolynomial : 0);
    }
  }
  return checksum;
}

}  // namespace base
