/*
 * Supplies the pieces from which text reports are put together, the shared start of a pickled
 * identity, and the sample callback. A report takes a header and then, for a bucket that it draws,
 * a label, a bar and a count, appended in that order to the caller's string. The histogram's name
 * and atomic flags are the only state used.
 */
#include "base/metrics/histogram_base.h"

#include <algorithm>

#include "base/metrics/statistics_recorder.h"
#include "base/pickle.h"
#include "base/strings/stringprintf.h"

namespace base {
namespace {

// Indexed by the value of HistogramKind, so the order must follow the enum.
constexpr const char* kKindTexts[] = {"HISTOGRAM", "LINEAR_HISTOGRAM", "BOOLEAN_HISTOGRAM",
                                      "CUSTOM_HISTOGRAM", "SPARSE_HISTOGRAM"};
constexpr size_t kBarLength = 72;

}  // namespace

const char* HistogramKindText(HistogramKind kind) {
  const auto index = static_cast<size_t>(kind);
  return index < std::size(kKindTexts) ? kKindTexts[index] : "UNKNOWN";
}

void HistogramBase::WriteHtmlText(std::string* output) const {
  *output += "<PRE>";
  WriteTextReport("<br>", output);
  *output += "</PRE>";
}

bool HistogramBase::SaveIdentity(Pickle* pickle) const {
  if (!pickle->WriteString(name_)) return false;
  pickle->WriteInt(flags());
  return true;
}

void HistogramBase::RunSampleCallback(Sample value) const {
  // The flag spares histograms without a callback the registry lookup.
  if (!(flags() & kHasSampleCallback)) return;
  if (const auto callback = StatisticsRecorder::CallbackOf(name_)) callback.Run(value);
}

void HistogramBase::WriteHeader(const HistogramSamples& snapshot, bool with_average,
                                std::string* output) const {
  const int32_t total = snapshot.CountSum();
  StringAppendF(output, "Histogram: %s recorded %d samples", name_.c_str(), total);
  if (with_average && total != 0) {
    StringAppendF(output, ", average = %.1f",
                  static_cast<float>(snapshot.sum()) / static_cast<float>(total));
  }
  // The label bit only steers formatting and is masked out: 0x8001 shows as 0x1, and 0x8000 alone
  // shows nothing.
  if (const int32_t shown = flags() & ~kHexBucketLabels) {
    StringAppendF(output, " (flags = 0x%x)", shown);
  }
}

std::string HistogramBase::SampleText(Sample sample) const {
  return flags() & kHexBucketLabels ? StringPrintf("%#x", sample) : StringPrintf("%d", sample);
}

void HistogramBase::WriteLabel(std::string label, size_t column_width, std::string* output) {
  label.resize(std::max(label.size(), column_width), ' ');
  *output += label;
}

void HistogramBase::DrawBar(double current, double top_density, std::string* output) {
  // With no density to scale by, the division below would be 0 / 0.
  if (top_density == 0) {
    *output += 'O';
    return;
  }
  // Counts that have wrapped are negative.
  const double share = std::clamp(current / top_density, 0.0, 1.0);
  // Adding 0.5 rounds to the nearest dash. A share of 0.25 gives 18 dashes, the O and 54 spaces,
  // which keeps the text after the bars aligned.
  const auto dashes = static_cast<size_t>(share * kBarLength + 0.5);
  output->append(dashes, '-').append("O").append(kBarLength - dashes, ' ');
}

// `total_unit` is one percent of the total: with 200 samples it is 2.0, and a count of 30 prints
// as 15.0%.
void HistogramBase::WriteCountPercent(int32_t count, double total_unit, std::string* output) {
  StringAppendF(output, " (%d = %3.1f%%)", count, count / total_unit);
}

}  // namespace base
