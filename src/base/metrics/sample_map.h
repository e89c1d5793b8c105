#pragma once

#include <map>

#include "base/metrics/histogram_samples.h"

namespace base {

// Every value is a bucket of its own. One thread at a time.
class SampleMap final : public HistogramSamples {
 public:
  using HistogramSamples::HistogramSamples;

  void Tally(int32_t value, int32_t count) override;
  int32_t CountOf(int32_t value) const override;
  std::unique_ptr<SampleCountIterator> MakeIterator() const override;
  bool CombineCounts(SampleCountIterator* buckets, CombineOp op) override;

 private:
  void AddToBucket(int32_t value, int32_t count);

  std::map<int32_t, int32_t> count_of_sample_;
};

}  // namespace base
