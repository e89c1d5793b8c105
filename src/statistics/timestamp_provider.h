#pragma once

#include <cstdint>

#include "core_basics/ntp_clock.h"

namespace base::core {

// Two clocks, in milliseconds. Any thread.
class IDataSyncTimestampProvider {
 public:
  virtual ~IDataSyncTimestampProvider() = default;

  // Since 1970. While the server's time is unknown: the local time, or 0 when `server_only`.
  virtual uint64_t GetServerTime(bool server_only) = 0;
  virtual int64_t GetMonotonicTime() = 0;
};

}  // namespace base::core

namespace kiv_statistics {

class StatReporterTimestampProvider final : public base::core::IDataSyncTimestampProvider {
 public:
  uint64_t GetServerTime(bool server_only) override {
    return NTPClock::GetInstance().GetTimestamp(server_only);
  }
  int64_t GetMonotonicTime() override { return NTPClock::GetLocalTimetick(); }
};

}  // namespace kiv_statistics
