#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <utility>

#include "base/metrics/histogram_samples.h"
#include "base/time/time.h"

namespace base {

class DictionaryValue;
class ListValue;

enum class HistogramKind { kExponential = 0, kLinear = 1, kBoolean = 2, kCustom = 3, kSparse = 4 };

const char* HistogramKindText(HistogramKind kind);

// A named histogram of integer samples. Histograms come from the factories of the derived classes
// and live until the process ends. Any thread.
class HistogramBase {
 public:
  using Sample = int32_t;
  static constexpr Sample kSampleMax = std::numeric_limits<Sample>::max();

  // What recording sites pass. It only shows in reports.
  static constexpr int32_t kRecordingSiteFlags = 0x1;
  // Set by the registry when it has a callback for the histogram's name.
  static constexpr int32_t kHasSampleCallback = 0x20;
  static constexpr int32_t kHexBucketLabels = 0x8000;

  // What CheckCounts finds.
  static constexpr int32_t kChecksumBroken = 0x1;
  static constexpr int32_t kOrderBroken = 0x2;
  static constexpr int32_t kCountTooHigh = 0x4;
  static constexpr int32_t kCountTooLow = 0x8;

  virtual ~HistogramBase() = default;

  const std::string& name() const { return name_; }
  virtual uint64_t hash_of_name() const = 0;
  virtual HistogramKind KindOf() const = 0;
  virtual bool HasSameShape(Sample minimum, Sample maximum, size_t bucket_count) const = 0;

  int32_t flags() const { return flags_.load(std::memory_order_relaxed); }
  void SetFlagBits(int32_t bits) { flags_.fetch_or(bits, std::memory_order_relaxed); }
  void ClearFlagBits(int32_t bits) { flags_.fetch_and(~bits, std::memory_order_relaxed); }

  void Add(Sample value) { AddRepeated(value, 1); }
  void AddBoolean(bool value) { Add(value ? 1 : 0); }
  void AddTime(TimeDelta delta) { Add(static_cast<Sample>(delta.InMilliseconds())); }
  // Does nothing unless `count` is positive.
  virtual void AddRepeated(Sample value, int32_t count) = 0;
  virtual void AddSampleSet(const HistogramSamples& samples) = 0;
  virtual bool AddSampleSetFromPickle(PickleIterator* reader) = 0;

  virtual std::unique_ptr<HistogramSamples> CopySampleSet() const = 0;

  // 0 when the histogram's buckets and `samples`, normally a copy of its own, are consistent.
  virtual int32_t CheckCounts(const HistogramSamples& /*samples*/) const { return 0; }

  // Append a report with a bar for each bucket.
  void WriteTextGraph(std::string* output) const { WriteTextReport("\n", output); }
  void WriteHtmlText(std::string* output) const;

  // The name, the flags and, where the kind has one, the layout.
  virtual bool SaveIdentity(Pickle* pickle) const;

  // A kind without a layout leaves the outputs alone.
  virtual void ParametersAsValue(DictionaryValue* /*parameters*/) const {}
  virtual void BucketsAsValue(int32_t* /*count*/, int64_t* /*sum*/,
                              ListValue* /*bucket_rows*/) const {}

 protected:
  explicit HistogramBase(std::string name) : name_(std::move(name)) {}

  void RunSampleCallback(Sample value) const;

  // The report and its pieces.
  virtual void WriteTextReport(const char* newline, std::string* output) const = 0;
  void WriteHeader(const HistogramSamples& snapshot, bool with_average, std::string* output) const;
  std::string SampleText(Sample sample) const;
  static void WriteLabel(std::string label, size_t column_width, std::string* output);
  static void DrawBar(double current, double top_density, std::string* output);
  static void WriteCountPercent(int32_t count, double total_unit, std::string* output);

 private:
  const std::string name_;
  std::atomic<int32_t> flags_{0};
};

}  // namespace base
