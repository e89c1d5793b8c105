#pragma once

#include <openssl/err.h>

namespace kbase {

// Drops the OpenSSL errors raised during its life. Left in the thread's queue, they would be taken
// for failures of that thread's next TLS call, ours or the host's.
class ErrorQueueGuard {
 public:
  ErrorQueueGuard() { ERR_set_mark(); }
  ~ErrorQueueGuard() { ERR_pop_to_mark(); }
  ErrorQueueGuard(const ErrorQueueGuard&) = delete;
  ErrorQueueGuard& operator=(const ErrorQueueGuard&) = delete;
};

}  // namespace kbase
