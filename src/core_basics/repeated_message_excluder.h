#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_set>

namespace base::core {

struct RepeatedMessageExcluderKey {
  int64_t time = 0;  // Monotonic milliseconds at which the message arrived.
  std::string client_id;
  uint64_t server_id = 0;  // Only for the log: messages are told apart by their client id.
};

// Remembers recently seen message ids so that a message arriving both over the link and from
// content delivery reaches the application once. It has no lock and no timer: its owner uses it
// on one thread, and all forgetting happens inside the check.
class RepeatedMessageExcluder {
 public:
  RepeatedMessageExcluder(int32_t max_count, uint64_t window_ms);
  RepeatedMessageExcluder(const RepeatedMessageExcluder&) = delete;
  RepeatedMessageExcluder& operator=(const RepeatedMessageExcluder&) = delete;

  // Whether the client id first arrived within the window. A new id is remembered; an empty one
  // identifies nothing and is never a repeat.
  bool IsRepeatedMessage(RepeatedMessageExcluderKey key);

 private:
  void ForgetOldest();

  const size_t max_count_;
  const uint64_t window_ms_;
  // Oldest first. A deque never moves its elements, so `ids_` can point into them.
  std::deque<RepeatedMessageExcluderKey> keys_;
  std::unordered_set<std::string_view> ids_;
};

}  // namespace base::core
