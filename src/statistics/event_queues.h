#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "statistics/stat_event.h"

namespace kiv_statistics {

using EventList = std::vector<std::shared_ptr<StatEvent>>;

// The finished events, in one bounded queue for each priority. The reporter's lock guards it.
class EventQueues {
 public:
  static constexpr size_t kMaxQueueSize = 1000;

  // A full queue loses its oldest event. Returns the size of the event's queue.
  size_t Push(std::shared_ptr<StatEvent> event);
  // Puts the events of a failed post behind all others: all of them or, without room, none.
  bool Requeue(const EventList& events);

  // Takes up to `most` events, highest priority first, and groups them by report key. Events on the
  // way that are expired, or have neither a key of their own nor `default_key`, are dropped.
  std::map<std::string, EventList> CollectEvents(size_t most, const std::string& default_key,
                                                 uint64_t now, uint64_t max_age_ms);

  bool empty() const;
  void clear() { queues_ = {}; }

 private:
  enum Rank { kHigh, kNormal, kLow, kRankCount };

  std::array<std::deque<std::shared_ptr<StatEvent>>, kRankCount> queues_;
};

}  // namespace kiv_statistics
