#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/runtime/core_callbacks.h"
#include "core_basics/link_frame.h"

namespace base::core {

struct WaitingRequest {
  LinkFrame frame;
  int64_t start_tick = 0;
  uint64_t timeout_ms = 0;
  CoreCallback callback;
  std::string bytes;  // The packed body.
};

// The requests that wait for a reply, by serial. Whoever takes a request out is the only one to
// answer it, which is what keeps a reply, a time-out and a lost link from answering it twice. Any
// thread.
class WaitingRequests {
 public:
  using Request = std::shared_ptr<const WaitingRequest>;

  // Replaces a request of the same serial.
  void Add(Request request);
  // For a request that was taken but is still unanswered. A newer one of its serial stays.
  void PutBack(Request request);

  // Null when there is none.
  Request Find(uint16_t serial) const;
  // False when somebody else has taken it.
  bool Take(const Request& request);

  // These two are in serial order.
  std::vector<Request> FindOverdue(int64_t now_tick) const;
  std::vector<Request> TakeAll();

 private:
  mutable std::mutex mutex_;
  std::map<uint16_t, Request> requests_;
};

}  // namespace base::core
