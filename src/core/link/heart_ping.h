#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "core/link/link_delegate.h"

namespace base::core {

// Pings a link that has been quiet, and gives it up after too many pings in a row that no data
// followed. It does nothing until the first data. Any thread; the two functions run on the core
// thread.
class HeartPing {
 public:
  struct Settings {
    uint8_t max_failures = 0;
    uint32_t quiet_period_ms = 0;
    uint32_t ping_timeout_ms = 0;
  };

  HeartPing(const Settings& settings, std::weak_ptr<ILinkDelegate> core);
  ~HeartPing();
  HeartPing(const HeartPing&) = delete;
  HeartPing& operator=(const HeartPing&) = delete;

  void SetPingFunction(std::function<void()> function);
  void SetTimeoutFunction(std::function<void()> function);

  void OnDataReceived();
  // Cancels what is pending, until the next data.
  void Stop();

 private:
  class State;

  const std::shared_ptr<State> state_;
};

}  // namespace base::core
