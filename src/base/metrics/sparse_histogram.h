#pragma once

#include <string>

#include "base/metrics/histogram_base.h"

namespace base {

// One bucket for each distinct value.
class SparseHistogram : public HistogramBase {
 public:
  static HistogramBase* FactoryGet(const std::string& /*name*/, int32_t /*flags*/) {
    return Discarding();
  }
};

}  // namespace base
