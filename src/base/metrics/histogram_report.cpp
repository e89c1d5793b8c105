// The read side of the bucketed histograms.

#include <algorithm>

#include "base/metrics/histogram.h"
#include "base/metrics/histogram_macros.h"
#include "base/pickle.h"
#include "base/strings/stringprintf.h"
#include "base/values.h"
#include "base/wrapping_math.h"

namespace base {
namespace {

// Wider exponential buckets are drawn as if they had this width, or their bars would vanish.
constexpr int32_t kWidestDrawnBucket = 5;

// A copy taken while samples arrive may be this far out without anything being wrong.
constexpr int32_t kToleratedCountDifference = 5;

int32_t CheckSampleTotal(const HistogramSamples& samples) {
  // Held in 64 bits so that negating the lowest 32-bit difference cannot overflow.
  const int64_t excess = WrappingSub(samples.sample_total(), samples.CountSum());
  if (excess > 0) {
    HISTOGRAM_COUNTS("Histogram.InconsistentCountHigh", excess, 1, 1000000, 50);
  } else if (excess < 0) {
    HISTOGRAM_COUNTS("Histogram.InconsistentCountLow", -excess, 1, 1000000, 50);
  }
  // Small differences are recorded above but not reported: an excess of 5 returns 0, one of 6
  // returns kCountTooHigh.
  if (excess > kToleratedCountDifference) return HistogramBase::kCountTooHigh;
  return -excess > kToleratedCountDifference ? HistogramBase::kCountTooLow : 0;
}

}  // namespace

int32_t Histogram::CheckCounts(const HistogramSamples& samples) const {
  int32_t faults = CheckSampleTotal(samples);
  for (size_t i = 1; i < bucket_count(); ++i) {
    // Boundaries must rise strictly, so two equal neighbours also set the bit.
    if (range(i - 1) >= range(i)) faults |= kOrderBroken;
  }
  if (!bucket_ranges_->ChecksumHolds()) faults |= kChecksumBroken;
  return faults;
}

// Appends minimum, maximum, bucket count and checksum after the name and flags. A reader has to
// take the fields in this same order and with these widths.
bool Histogram::SaveIdentity(Pickle* pickle) const {
  if (!HistogramBase::SaveIdentity(pickle)) return false;
  pickle->WriteInt(min_);
  pickle->WriteInt(max_);
  pickle->WriteInt64(static_cast<int64_t>(bucket_count()));
  pickle->WriteInt(static_cast<int>(bucket_ranges_->checksum()));
  return true;
}

void Histogram::ParametersAsValue(DictionaryValue* parameters) const {
  parameters->SetString("type", HistogramKindText(KindOf()));
  parameters->SetInteger("min", min_);
  parameters->SetInteger("max", max_);
  parameters->SetInteger("bucket_count", static_cast<int>(bucket_count()));
}

void Histogram::BucketsAsValue(int32_t* count, int64_t* sum, ListValue* bucket_rows) const {
  // One snapshot feeds the count and the rows, so samples that arrive meanwhile cannot make them
  // disagree.
  const auto snapshot = Snapshot();
  *count = snapshot->CountSum();
  *sum = snapshot->sum();
  // Rows are numbered apart from buckets, so skipped buckets leave no gaps in the list.
  size_t rows = 0;
  for (size_t i = 0; i < bucket_count(); ++i) {
    // Also drops counts that have wrapped below 0.
    if (snapshot->CountAtIndex(i) <= 0) continue;
    auto row = std::make_unique<DictionaryValue>();
    row->SetInteger("low", range(i));
    // The last bucket is open upwards and gets no "high".
    if (i + 1 < bucket_count()) row->SetInteger("high", range(i + 1));
    row->SetInteger("count", snapshot->CountAtIndex(i));
    bucket_rows->Set(rows++, std::move(row));
  }
}

// Samples per unit of width, with the width held between 1 and 5. A count of 20 gives 10 in the
// bucket from 10 to 12, but 4 in the one from 64 to 128, whose width of 64 is taken as 5.
double Histogram::DensityOf(int32_t count, size_t i) const {
  return static_cast<double>(count) / std::clamp(range(i + 1) - range(i), 1, kWidestDrawnBucket);
}

// Goes over one snapshot twice: first to find the highest density and the longest label, which set
// the scale and the column, then to write the lines.
void Histogram::WriteTextReport(const char* newline, std::string* output) const {
  const auto snapshot = Snapshot();
  // False past the last bucket, which lets callers ask about i + 1 and ends the inner loop below.
  const auto is_empty = [&](size_t i) {
    return i < bucket_count() && snapshot->CountAtIndex(i) == 0;
  };
  WriteHeader(*snapshot, /*with_average=*/true, output);
  *output += newline;

  double top_density = 0;
  size_t longest_label = 0;
  for (size_t i = 0; i < bucket_count(); ++i) {
    if (is_empty(i)) continue;
    top_density = std::max(top_density, DensityOf(snapshot->CountAtIndex(i), i));
    longest_label = std::max(longest_label, LabelOf(i).size());
  }

  const double one_percent = snapshot->CountSum() / 100.0;
  double past = 0;
  for (size_t i = 0; i < bucket_count(); ++i) {
    if (is_empty(i) && !PrintsEmptyBucket(i)) continue;
    WriteLabel(LabelOf(i), longest_label + 2, output);
    // A run of empty buckets shares one line under the label of its first. If 3, 4 and 5 are empty
    // and 6 is not, `i` stops at 5 and the outer loop goes on with 6. A lone empty bucket still
    // gets a bar line.
    if (is_empty(i) && is_empty(i + 1)) {
      while (is_empty(i + 1)) ++i;
      *output += "... ";
    } else {
      const int32_t current = snapshot->CountAtIndex(i);
      DrawBar(DensityOf(current, i), top_density, output);
      WriteCountPercent(current, one_percent, output);
      // The share of samples in the buckets before this one. Counts of 30, 50 and 20 print {30.0%}
      // on the second line and {80.0%} on the third.
      if (i > 0) StringAppendF(output, " {%3.1f%%}", past / one_percent);
      past += current;
    }
    *output += newline;
  }
}

double LinearHistogram::DensityOf(int32_t count, size_t i) const {
  // With more buckets than values, some have no width.
  return static_cast<double>(count) / std::max(range(i + 1) - range(i), 1);
}

std::string LinearHistogram::LabelOf(size_t i) const {
  // Labels are looked up by the bucket's lower boundary, so a description for a value inside a
  // bucket is not found and the number is printed.
  const auto label = range_labels_.find(range(i));
  return label == range_labels_.end() ? Histogram::LabelOf(i) : label->second;
}

}  // namespace base
