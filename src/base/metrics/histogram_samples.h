#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "base/strings/string_piece.h"

namespace base {

class Pickle;
class PickleIterator;

// The identity of a histogram: the first eight bytes of its name's MD5 digest, big-endian.
uint64_t HistogramNameHash(StringPiece name);

// Walks the buckets whose count is not 0, in ascending order.
class SampleCountIterator {
 public:
  struct Bucket {
    int32_t min = 0;
    int32_t max = 0;  // Not included.
    int32_t count = 0;

    bool operator==(const Bucket&) const = default;
  };

  virtual ~SampleCountIterator() = default;

  virtual bool Done() const = 0;
  virtual void Next() = 0;
  virtual Bucket Get() const = 0;

  // False when the buckets have no numbers. `index` may be null.
  virtual bool CurrentIndex(size_t* /*index*/) const { return false; }
};

// The samples of one histogram, or a snapshot of them. Counts wrap when they run over.
class HistogramSamples {
 public:
  enum CombineOp { kCombineAdd = 0, kCombineSubtract = 1 };

  explicit HistogramSamples(uint64_t id) : id_(id) {}
  virtual ~HistogramSamples() = default;

  uint64_t id() const { return id_; }
  int64_t sum() const { return sum_.load(std::memory_order_relaxed); }
  // Kept beside the buckets' counts, as a cross-check of CountSum.
  int32_t sample_total() const { return sample_total_.load(std::memory_order_relaxed); }

  virtual void Tally(int32_t value, int32_t count) = 0;
  // The count of the bucket that holds `value`.
  virtual int32_t CountOf(int32_t value) const = 0;
  int32_t CountSum() const;

  void Add(const HistogramSamples& other) { Combine(other, kCombineAdd); }
  void Subtract(const HistogramSamples& other) { Combine(other, kCombineSubtract); }

  // The sum, the sample total, and then minimum, maximum and count of each bucket, up to the
  // pickle's end.
  bool SaveToPickle(Pickle* pickle) const;
  // False, with nothing changed, when the sum or the total is missing; otherwise as CombineCounts.
  bool AddPickled(PickleIterator* reader);

  virtual std::unique_ptr<SampleCountIterator> MakeIterator() const = 0;

  // Changes the buckets only. False at the first bucket that this set lacks; those before it stay
  // merged.
  virtual bool CombineCounts(SampleCountIterator* buckets, CombineOp op) = 0;

 protected:
  // The part of Tally that is the same for every kind.
  void TallyTotals(int32_t value, int32_t count) {
    CombineTotals(int64_t{value} * count, count, kCombineAdd);
  }
  static int32_t Signed(int32_t count, CombineOp op);

 private:
  void Combine(const HistogramSamples& other, CombineOp op);
  void CombineTotals(int64_t sum, int32_t sample_total, CombineOp op);

  const uint64_t id_;
  std::atomic<int64_t> sum_{0};
  std::atomic<int32_t> sample_total_{0};
};

}  // namespace base
