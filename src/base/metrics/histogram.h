#pragma once

#include <cstddef>
#include <string>

#include "base/metrics/histogram_base.h"

namespace base {

// Buckets that grow exponentially.
class Histogram : public HistogramBase {
 public:
  static HistogramBase* FactoryGet(const std::string& /*name*/, Sample /*minimum*/,
                                   Sample /*maximum*/, size_t /*bucket_count*/, int32_t /*flags*/) {
    return Discarding();
  }
  static HistogramBase* FactoryTimeGet(const std::string& name, TimeDelta minimum,
                                       TimeDelta maximum, size_t bucket_count, int32_t flags) {
    return FactoryGet(name, static_cast<Sample>(minimum.InMilliseconds()),
                      static_cast<Sample>(maximum.InMilliseconds()), bucket_count, flags);
  }
};

// Evenly spaced buckets.
class LinearHistogram : public Histogram {
 public:
  static HistogramBase* FactoryGet(const std::string& /*name*/, Sample /*minimum*/,
                                   Sample /*maximum*/, size_t /*bucket_count*/, int32_t /*flags*/) {
    return Discarding();
  }
};

class BooleanHistogram : public LinearHistogram {
 public:
  static HistogramBase* FactoryGet(const std::string& /*name*/, int32_t /*flags*/) {
    return Discarding();
  }
};

}  // namespace base
