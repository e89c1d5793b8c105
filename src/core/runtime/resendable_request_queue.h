#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "core/runtime/resendable_request.h"

namespace base::core {

// The sent requests that may have to be sent again, by serial. It only keeps the count: the core
// runs the passes and does the sending, outside the queue's lock. Any thread.
class ResendableRequestQueue {
 public:
  // What one pass has decided, in serial order. Only the frames and bodies are for the caller.
  struct Pass {
    std::vector<std::shared_ptr<const ResendableRequest>> to_resend;
    std::vector<uint16_t> given_up;
  };

  // Replaces a request of the same serial.
  void Add(std::unique_ptr<ResendableRequest> request);
  void Remove(uint16_t serial);

  // Uses one attempt of every request, and gives up those that have none left. Without `force`, a
  // request that was only just added waits for the next pass.
  Pass CheckResend(bool force);

 private:
  std::mutex mutex_;
  std::map<uint16_t, std::shared_ptr<ResendableRequest>> requests_;
};

}  // namespace base::core
