/*
 * Owns the histograms and boundary tables of the process and, while active, indexes them to find
 * duplicates. Each public call goes through a LockedRecorder, so a search and the insertion after
 * it happen under one lock. Ownership is kept apart from the index: emptying the registry forgets
 * names but destroys no histogram, and pointers that callers hold stay valid.
 */
#include "base/metrics/statistics_recorder.h"

#include <map>
#include <utility>
#include <vector>

#include "base/no_destructor.h"
#include "base/synchronization/lock.h"

namespace base {
namespace {

// Empty unless it is active.
struct Registry {
  bool active = false;
  std::map<uint64_t, HistogramBase*> by_name_hash;
  std::map<std::string, StatisticsRecorder::SampleCallback> callbacks_by_name;
  // Different tables may have the same checksum, so each checksum has a list and EqualBounds
  // decides.
  std::map<uint32_t, std::vector<const BucketRanges*>> bounds_by_checksum;
};

struct Recorder {
  Lock lock;
  Registry registry;
  // Growing the vector moves the owning pointers, not the histograms, so addresses given out
  // remain good.
  std::vector<std::unique_ptr<HistogramBase>> histograms;
  std::vector<std::unique_ptr<BucketRanges>> bounds;
};

// The process's recorder, locked for as long as this object lives.
class LockedRecorder {
 public:
  Recorder* operator->() const { return &Instance(); }

 private:
  static Recorder& Instance() {
    static NoDestructor<Recorder> recorder;
    return *recorder;
  }

  // The initializer calls Instance, so the recorder is built before its lock is taken.
  const AutoLock lock_{Instance().lock};
};

}  // namespace

// The temporary lives until the end of the full expression, so the flag is read under the lock.
bool StatisticsRecorder::IsActive() { return LockedRecorder()->registry.active; }

HistogramBase* StatisticsRecorder::LookUp(const std::string& name) {
  const LockedRecorder recorder;
  if (!recorder->registry.active) return nullptr;
  const auto entry = recorder->registry.by_name_hash.find(HistogramNameHash(name));
  return entry == recorder->registry.by_name_hash.end() ? nullptr : entry->second;
}

HistogramBase* StatisticsRecorder::Register(std::unique_ptr<HistogramBase> histogram) {
  const LockedRecorder recorder;
  if (Registry& registry = recorder->registry; registry.active) {
    // An existing entry is left as it is. The argument is then still owned by the parameter and
    // dies with it.
    const auto [entry, is_new] =
        registry.by_name_hash.try_emplace(histogram->hash_of_name(), histogram.get());
    if (!is_new) return entry->second;

    // A callback may be set before its histogram exists; this is where the two meet. The stored
    // callback may be null, in which case the flag stays cleared whatever the factory's caller
    // asked for.
    const auto callback = registry.callbacks_by_name.find(histogram->name());
    if (callback != registry.callbacks_by_name.end()) {
      histogram->ClearFlagBits(HistogramBase::kHasSampleCallback);
      if (callback->second) histogram->SetFlagBits(HistogramBase::kHasSampleCallback);
    }
  }
  return recorder->histograms.emplace_back(std::move(histogram)).get();
}

const BucketRanges* StatisticsRecorder::RegisterBounds(std::unique_ptr<BucketRanges> ranges) {
  const LockedRecorder recorder;
  if (recorder->registry.active) {
    auto& candidates = recorder->registry.bounds_by_checksum[ranges->checksum()];
    for (const BucketRanges* candidate : candidates) {
      if (candidate->EqualBounds(*ranges)) return candidate;
    }
    candidates.push_back(ranges.get());
  }
  return recorder->bounds.emplace_back(std::move(ranges)).get();
}

StatisticsRecorder::SampleCallback StatisticsRecorder::CallbackOf(const std::string& name) {
  const LockedRecorder recorder;
  const auto entry = recorder->registry.callbacks_by_name.find(name);
  return entry == recorder->registry.callbacks_by_name.end() ? nullptr : entry->second;
}

void StatisticsRecorder::SetActiveForTesting(bool active) {
  // Assigning a whole new registry also drops the callbacks and the bounds index.
  LockedRecorder()->registry = {.active = active};
}

void StatisticsRecorder::SetCallbackForTesting(const std::string& name, SampleCallback callback) {
  const LockedRecorder recorder;
  if (recorder->registry.active) recorder->registry.callbacks_by_name[name] = std::move(callback);
}

}  // namespace base
