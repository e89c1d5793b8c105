#pragma once

// Histograms with a fixed table of buckets. The first bucket takes what is below the minimum, the
// last what is not below the maximum. Adding a sample neither locks nor allocates.
//
// The factories raise a minimum below 1, and lower a maximum or a bucket count that is too large.
// They answer null only when the registry holds a histogram of that name and another shape.

#include <cstddef>
#include <map>
#include <string>

#include "base/metrics/bucket_ranges.h"
#include "base/metrics/histogram_base.h"
#include "base/metrics/sample_vector.h"

namespace base {

// Buckets that grow exponentially.
class Histogram : public HistogramBase {
 public:
  static HistogramBase* FactoryGet(const std::string& name, Sample minimum, Sample maximum,
                                   size_t bucket_count, int32_t flags);
  // For samples in milliseconds.
  static HistogramBase* FactoryTimeGet(const std::string& name, TimeDelta minimum,
                                       TimeDelta maximum, size_t bucket_count, int32_t flags);

  // `bucket_ranges` must outlive the histogram.
  Histogram(const std::string& name, Sample minimum, Sample maximum,
            const BucketRanges* bucket_ranges);

  Sample range(size_t i) const { return bucket_ranges_->range(i); }
  size_t bucket_count() const { return bucket_ranges_->bucket_count(); }

  uint64_t hash_of_name() const override { return sample_set_.id(); }
  HistogramKind KindOf() const override { return HistogramKind::kExponential; }
  bool HasSameShape(Sample minimum, Sample maximum, size_t bucket_count) const override;
  void AddRepeated(Sample value, int32_t count) override;
  void AddSampleSet(const HistogramSamples& samples) override { sample_set_.Add(samples); }
  bool AddSampleSetFromPickle(PickleIterator* reader) override {
    return sample_set_.AddPickled(reader);
  }
  std::unique_ptr<HistogramSamples> CopySampleSet() const override { return Snapshot(); }
  int32_t CheckCounts(const HistogramSamples& samples) const override;
  bool SaveIdentity(Pickle* pickle) const override;
  void ParametersAsValue(DictionaryValue* parameters) const override;
  void BucketsAsValue(int32_t* count, int64_t* sum, ListValue* bucket_rows) const override;

 protected:
  // How bucket `i` looks in a report.
  virtual bool PrintsEmptyBucket(size_t /*i*/) const { return true; }
  virtual double DensityOf(int32_t count, size_t i) const;
  virtual std::string LabelOf(size_t i) const { return SampleText(range(i)); }

 private:
  std::unique_ptr<SampleVector> Snapshot() const;
  void WriteTextReport(const char* newline, std::string* output) const override;

  const BucketRanges* const bucket_ranges_;
  const Sample min_;
  const Sample max_;
  SampleVector sample_set_;
};

// Evenly spaced buckets, of which there must not be exactly two.
class LinearHistogram : public Histogram {
 public:
  // The label that reports give to the bucket that begins at `sample`.
  struct Description {
    Sample sample;
    const char* text;
  };

  static HistogramBase* FactoryGet(const std::string& name, Sample minimum, Sample maximum,
                                   size_t bucket_count, int32_t flags);
  // `descriptions` is null, or ends with an entry whose text is null.
  static HistogramBase* FactoryGetWithRangeDescription(const std::string& name, Sample minimum,
                                                       Sample maximum, size_t bucket_count,
                                                       int32_t flags,
                                                       const Description* descriptions);

  LinearHistogram(const std::string& name, Sample minimum, Sample maximum,
                  const BucketRanges* bucket_ranges, const Description* descriptions = nullptr);

  HistogramKind KindOf() const override { return HistogramKind::kLinear; }

 protected:
  bool PrintsEmptyBucket(size_t i) const override { return !range_labels_.contains(range(i)); }
  double DensityOf(int32_t count, size_t i) const override;
  std::string LabelOf(size_t i) const override;

 private:
  std::map<Sample, std::string> range_labels_;
};

class BooleanHistogram : public LinearHistogram {
 public:
  // Never null.
  static HistogramBase* FactoryGet(const std::string& name, int32_t flags);

  using LinearHistogram::LinearHistogram;

  HistogramKind KindOf() const override { return HistogramKind::kBoolean; }
};

}  // namespace base
