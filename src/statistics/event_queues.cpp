/*
 * Buffers finished events by priority until a report is built from them. Push files an event in
 * its queue, and CollectEvents drains the queues in rank order into groups that share a report
 * key. When a post fails, Requeue puts its events in the low queue, whatever their own priority.
 */
#include "statistics/event_queues.h"

#include <algorithm>
#include <utility>

#include "extension/log/log.h"

namespace kiv_statistics {

// A priority that is neither low nor normal counts as high.
size_t EventQueues::Push(std::shared_ptr<StatEvent> event) {
  auto& queue = queues_[event->priority == StatEvent::kLowPriority      ? kLow
                        : event->priority == StatEvent::kNormalPriority ? kNormal
                                                                        : kHigh];
  queue.push_back(std::move(event));
  if (queue.size() > kMaxQueueSize) queue.pop_front();
  return queue.size();
}

bool EventQueues::Requeue(const EventList& events) {
  auto& queue = queues_[kLow];
  // Checked before anything is inserted: 990 queued and 11 returning make 1001, so none goes in.
  if (queue.size() + events.size() > kMaxQueueSize) return false;
  queue.insert(queue.end(), events.begin(), events.end());
  return true;
}

std::map<std::string, EventList> EventQueues::CollectEvents(size_t most,
                                                            const std::string& default_key,
                                                            uint64_t now, uint64_t max_age_ms) {
  std::map<std::string, EventList> reports;
  size_t taken = 0;
  for (auto& queue : queues_) {
    for (; !queue.empty() && taken < most; queue.pop_front()) {
      const std::shared_ptr<StatEvent>& event = queue.front();
      const std::string& key = event->report_key.empty() ? default_key : event->report_key;
      // Expired and keyless events are popped without counting towards `most`, so a call can
      // remove more events than it returns.
      if (event->IsExpired(now, max_age_ms)) {
        KLOG_WAR("[statistics] event {0} is expired, current timestamp: {1}, event timestamp: {2}",
                 event->name, now, event->start_time);
      } else if (!key.empty()) {
        reports[key].push_back(event);
        ++taken;
      }
    }
  }
  return reports;
}

bool EventQueues::empty() const {
  return std::ranges::all_of(queues_, [](const auto& queue) { return queue.empty(); });
}

}  // namespace kiv_statistics
