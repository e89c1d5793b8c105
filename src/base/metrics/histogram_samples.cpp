/*
 * Holds the arithmetic on totals that sample sets share, and their merging and pickling. A merge
 * first changes the sum and the sample total, then hands an iterator to the derived class's
 * CombineCounts. Reading a pickle takes the same path, with an iterator that decodes buckets as it
 * advances. The two totals are separate relaxed atomics, so a concurrent reader may see one
 * changed before the other.
 */
#include "base/metrics/histogram_samples.h"

#include "base/hash.h"
#include "base/pickle.h"
#include "base/wrapping_math.h"

namespace base {
namespace {

// A bucket that is cut off simply ends the walk.
class SampleCountPickleIterator final : public SampleCountIterator {
 public:
  // Reads the first bucket at once, because callers use Done and Get before the first Next.
  explicit SampleCountPickleIterator(PickleIterator* reader) : reader_(reader) { Next(); }

  bool Done() const override { return done_; }
  void Next() override {
    done_ = !reader_->ReadInt(&bucket_.min) || !reader_->ReadInt(&bucket_.max) ||
            !reader_->ReadInt(&bucket_.count);
  }
  Bucket Get() const override { return bucket_; }

 private:
  PickleIterator* const reader_;
  Bucket bucket_;
  bool done_ = false;
};

}  // namespace

uint64_t HistogramNameHash(StringPiece name) {
  const auto digest = MD5Hash(name);
  uint64_t hash = 0;
  for (size_t i = 0; i < sizeof hash; ++i) hash = hash << 8 | digest[i];
  return hash;
}

int32_t HistogramSamples::CountSum() const {
  int32_t total = 0;
  for (const auto buckets = MakeIterator(); !buckets->Done(); buckets->Next()) {
    total = WrappingAdd(total, buckets->Get().count);
  }
  return total;
}

bool HistogramSamples::SaveToPickle(Pickle* pickle) const {
  pickle->WriteInt64(sum());
  pickle->WriteInt(sample_total());
  // No bucket count is written. The reader takes triples until a read fails, so nothing else may
  // follow them in the pickle.
  for (const auto buckets = MakeIterator(); !buckets->Done(); buckets->Next()) {
    const auto [min, max, count] = buckets->Get();
    for (const int32_t field : {min, max, count}) pickle->WriteInt(field);
  }
  return true;
}

bool HistogramSamples::AddPickled(PickleIterator* reader) {
  int64_t sum = 0;
  int32_t sample_total = 0;
  if (!reader->ReadInt64(&sum) || !reader->ReadInt(&sample_total)) return false;
  // Added before the buckets are matched, so the totals stay changed even when CombineCounts
  // returns false.
  CombineTotals(sum, sample_total, kCombineAdd);
  SampleCountPickleIterator buckets(reader);
  return CombineCounts(&buckets, kCombineAdd);
}

int32_t HistogramSamples::Signed(int32_t count, CombineOp op) {
  // Negating through WrappingSub keeps the lowest int32_t defined: it maps to itself.
  return op == kCombineAdd ? count : WrappingSub(0, count);
}

void HistogramSamples::Combine(const HistogramSamples& other, CombineOp op) {
  CombineTotals(other.sum(), other.sample_total(), op);
  CombineCounts(other.MakeIterator().get(), op);
}

void HistogramSamples::CombineTotals(int64_t sum, int32_t sample_total, CombineOp op) {
  if (op == kCombineAdd) {
    sum_.fetch_add(sum, std::memory_order_relaxed);
  } else {
    sum_.fetch_sub(sum, std::memory_order_relaxed);
  }
  // Atomic addition wraps on overflow, in step with the bucket counts.
  sample_total_.fetch_add(Signed(sample_total, op), std::memory_order_relaxed);
}

}  // namespace base
