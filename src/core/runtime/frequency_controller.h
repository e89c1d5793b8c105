#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <utility>

#include "core_basics/link_frame.h"

namespace base::core {

// Remembers for which commands the service has asked the client to wait, and for how long. Any
// thread.
class FrequencyController {
 public:
  // Milliseconds since 1970.
  using WallClock = std::function<uint64_t()>;

  FrequencyController();
  explicit FrequencyController(WallClock clock) : clock_(std::move(clock)) {}

  // Whether the packet may be sent now.
  bool CheckSendPacket(const LinkFrame& frame);
  // When the packet is a 416 answer that names a wait, takes the wait from the head of `body`,
  // records it and returns true.
  bool CheckReceivedPacket(const LinkFrame& frame, const kbase::Unpack& body);

  void RemoveExpired();
  void Clear();

 private:
  using Command = std::pair<uint8_t, uint8_t>;  // Service id, command id.
  struct Wait {
    // A clock that was set back before the start ends the wait: the difference wraps.
    bool IsOver(uint64_t now) const { return now - start > duration; }

    uint64_t start;
    uint64_t duration;
  };

  const WallClock clock_;
  std::mutex mutex_;
  std::map<Command, Wait> waits_;
};

}  // namespace base::core
