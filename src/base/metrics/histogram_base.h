#pragma once

#include <cstdint>

#include "base/time/time.h"

namespace base {

// A named histogram of integer samples. Histograms come from the factories of the derived classes
// and live until the process ends. Nothing reads them, so samples are not kept.
class HistogramBase {
 public:
  using Sample = int32_t;

  // The flags that recording sites pass.
  static constexpr int32_t kRecordingSiteFlags = 0x1;

  void Add(Sample /*value*/) {}
  void AddBoolean(bool value) { Add(value ? 1 : 0); }
  void AddTime(TimeDelta delta) { Add(static_cast<Sample>(delta.InMilliseconds())); }

 protected:
  static HistogramBase* Discarding() {
    static HistogramBase histogram;
    return &histogram;
  }
};

}  // namespace base
