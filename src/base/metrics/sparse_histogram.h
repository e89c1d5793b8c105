/*
 * Declares a histogram whose storage is a map from value to count, guarded by one lock. The
 * factory goes through the recorder, which may hand back a histogram that is already registered.
 */
#pragma once

#include <string>

#include "base/metrics/histogram_base.h"
#include "base/metrics/sample_map.h"
#include "base/synchronization/lock.h"

namespace base {

// One bucket for each distinct value, negative ones included. Adding a sample takes a lock.
class SparseHistogram final : public HistogramBase {
 public:
  // Never null.
  static HistogramBase* FactoryGet(const std::string& name, int32_t flags);

  explicit SparseHistogram(const std::string& name);

  // The recorder files a histogram under this number, so it must equal the HistogramNameHash that
  // a look-up computes.
  uint64_t hash_of_name() const override { return sample_set_.id(); }
  HistogramKind KindOf() const override { return HistogramKind::kSparse; }
  bool HasSameShape(Sample, Sample, size_t) const override { return false; }
  void AddRepeated(Sample value, int32_t count) override;
  void AddSampleSet(const HistogramSamples& samples) override;
  bool AddSampleSetFromPickle(PickleIterator* reader) override;
  std::unique_ptr<HistogramSamples> CopySampleSet() const override;

 private:
  void WriteTextReport(const char* newline, std::string* output) const override;

  // Mutable, because the const CopySampleSet must lock too.
  mutable Lock sample_set_lock_;
  SampleMap sample_set_;
};

}  // namespace base
