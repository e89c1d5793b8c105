/*
 * Counts samples by exact value in a map and prints them as a text report. Single values, whole
 * sample sets and pickled ones all end up in the same map, under the same lock. The report works
 * on a snapshot, so the lock is held just for the copying and not while the text is built.
 */
#include "base/metrics/sparse_histogram.h"

#include <algorithm>

#include "base/metrics/statistics_recorder.h"

namespace base {

HistogramBase* SparseHistogram::FactoryGet(const std::string& name, int32_t flags) {
  // Two threads can both find nothing here. Register then settles which histogram is used, so its
  // return value counts and not the one made below.
  if (HistogramBase* const known = StatisticsRecorder::LookUp(name)) return known;
  auto histogram = std::make_unique<SparseHistogram>(name);
  histogram->SetFlagBits(flags);
  return StatisticsRecorder::Register(std::move(histogram));
}

SparseHistogram::SparseHistogram(const std::string& name)
    : HistogramBase(name), sample_set_(HistogramNameHash(name)) {}

void SparseHistogram::AddRepeated(Sample value, int32_t count) {
  if (count <= 0) return;
  {
    // This scope ends the lock before the callback runs, so a slow callback does not hold up other
    // threads that add samples.
    AutoLock lock(sample_set_lock_);
    sample_set_.Tally(value, count);
  }
  RunSampleCallback(value);
}

void SparseHistogram::AddSampleSet(const HistogramSamples& samples) {
  AutoLock lock(sample_set_lock_);
  sample_set_.Add(samples);
}

bool SparseHistogram::AddSampleSetFromPickle(PickleIterator* reader) {
  AutoLock lock(sample_set_lock_);
  return sample_set_.AddPickled(reader);
}

std::unique_ptr<HistogramSamples> SparseHistogram::CopySampleSet() const {
  auto snapshot = std::make_unique<SampleMap>(sample_set_.id());
  AutoLock lock(sample_set_lock_);
  snapshot->Add(sample_set_);
  return snapshot;
}

void SparseHistogram::WriteTextReport(const char* newline, std::string* output) const {
  const auto snapshot = CopySampleSet();
  WriteHeader(*snapshot, /*with_average=*/false, output);
  *output += newline;

  Sample top_sample = 0;
  int32_t top_count = 0;
  for (const auto buckets = snapshot->MakeIterator(); !buckets->Done(); buckets->Next()) {
    top_sample = std::max(top_sample, buckets->Get().min);
    top_count = std::max(top_count, buckets->Get().count);
  }

  const size_t label_width = SampleText(top_sample).size() + 2;
  // With 250 samples this is 2.5, so a bucket of 50 stands for 20 percent. An empty snapshot gives
  // 0, but then the loop below has no bucket to draw.
  const double one_percent = snapshot->CountSum() / 100.0;
  for (const auto buckets = snapshot->MakeIterator(); !buckets->Done(); buckets->Next()) {
    const auto bucket = buckets->Get();
    WriteLabel(SampleText(bucket.min), label_width, output);
    DrawBar(bucket.count, top_count, output);
    WriteCountPercent(bucket.count, one_percent, output);
    *output += newline;
  }
}

}  // namespace base
