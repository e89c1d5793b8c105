#pragma once

#include <memory>
#include <string>

#include "base/callback.h"
#include "base/metrics/bucket_ranges.h"
#include "base/metrics/histogram_base.h"

namespace base {

// Keeps every histogram and boundary table until the process ends. While it is active it is also a
// registry, through which factories share them by name and by content. The library never activates
// it, so each call of a factory makes a histogram of its own. Any thread.
class StatisticsRecorder {
 public:
  using SampleCallback = Callback<void(HistogramBase::Sample)>;

  StatisticsRecorder() = delete;

  static bool IsActive();

  // Null when none is registered.
  static HistogramBase* LookUp(const std::string& name);

  // Answer the object to use: the given one, or its registered equal, which it is destroyed for.
  static HistogramBase* Register(std::unique_ptr<HistogramBase> histogram);
  static const BucketRanges* RegisterBounds(std::unique_ptr<BucketRanges> ranges);

  // Null when the name has none.
  static SampleCallback CallbackOf(const std::string& name);

  // Either way the registry starts empty.
  static void SetActiveForTesting(bool active);
  // Gets the samples of the histogram that is later registered under the name.
  static void SetCallbackForTesting(const std::string& name, SampleCallback callback);
};

}  // namespace base
