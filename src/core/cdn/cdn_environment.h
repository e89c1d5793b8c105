#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "base/task_runner.h"

namespace base::core {

// How one request to a content-delivery address ended.
struct CdnResponse {
  static constexpr int kHttpOk = 200;

  bool succeeded() const { return transfer_code == 0 && http_status == kHttpOk; }

  int transfer_code = 0;
  int http_status = 0;
  std::string body;
};

// The thread, the clock and the network of one message puller. Tests bring their own.
class CdnEnvironment {
 public:
  using Completion = std::function<void(CdnResponse)>;

  // With the process's monotonic clock, HTTP engine and proxy. Requests that are still under way
  // when it goes are cancelled.
  static std::shared_ptr<CdnEnvironment> Create(std::shared_ptr<SingleThreadTaskRunner> runner);

  virtual ~CdnEnvironment() = default;

  // Null when the puller's thread was not running.
  virtual std::shared_ptr<SingleThreadTaskRunner> runner() const = 0;

  // Monotonic milliseconds. Any thread.
  virtual uint64_t NowMs() const = 0;

  // Starts a GET, without a time-out when that is 0. `done` runs later, on the transfer thread.
  // False when the HTTP engine has gone. On the runner's thread.
  virtual bool Fetch(const std::string& url, uint32_t timeout_ms, Completion done) = 0;
};

}  // namespace base::core
