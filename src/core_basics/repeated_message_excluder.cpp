#include "core_basics/repeated_message_excluder.h"

#include <algorithm>
#include <utility>

#include "extension/log/log.h"

namespace base::core {

RepeatedMessageExcluder::RepeatedMessageExcluder(int32_t max_count, uint64_t window_ms)
    : max_count_(static_cast<size_t>(std::max(max_count, 0))), window_ms_(window_ms) {}

bool RepeatedMessageExcluder::IsRepeatedMessage(RepeatedMessageExcluderKey key) {
  while (!keys_.empty() && static_cast<uint64_t>(key.time - keys_.front().time) > window_ms_) {
    ForgetOldest();
  }
  if (key.client_id.empty()) return false;
  if (ids_.contains(key.client_id)) {
    KLOG_APP("repeated client id:{0}, message server ID: {1}", key.client_id, key.server_id);
    return true;
  }
  ids_.insert(keys_.emplace_back(std::move(key)).client_id);
  if (keys_.size() > max_count_) ForgetOldest();
  return false;
}

void RepeatedMessageExcluder::ForgetOldest() {
  ids_.erase(keys_.front().client_id);
  keys_.pop_front();
}

}  // namespace base::core
