#pragma once

#include <cstdint>
#include <memory>

#include "core_basics/link_frame.h"

namespace base::core {

// How often a chat message is sent again before its sender is told that it timed out.
inline constexpr int32_t kMessageResendTimes = 3;

// A copy of a sent request, kept until a packet with its serial arrives or its attempts run out.
struct ResendableRequest {
  ResendableRequest(const LinkFrame& sent_frame, std::unique_ptr<kbase::Marshallable> sent_body,
                    int32_t times);

  uint64_t time;  // Wall clock, in milliseconds.
  int32_t times_left;
  LinkFrame frame;
  std::unique_ptr<kbase::Marshallable> body;
};

}  // namespace base::core
