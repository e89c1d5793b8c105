#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

// The limits by which the server clock judges its samples. Round trips are in milliseconds.
class INTPReliableStrategy {
 public:
  virtual ~INTPReliableStrategy() = default;
  virtual uint32_t GetMaxRtt() const = 0;
  virtual uint32_t GetIdealRtt() const = 0;
  virtual uint32_t GetMaxFetchTimes() const = 0;
};

class CustomNTPReliableStrategy : public INTPReliableStrategy {
 public:
  CustomNTPReliableStrategy(uint32_t max_rtt, uint32_t ideal_rtt, uint32_t max_fetch_times)
      : max_rtt_(max_rtt), ideal_rtt_(ideal_rtt), max_fetch_times_(max_fetch_times) {}

  uint32_t GetMaxRtt() const override { return max_rtt_; }
  uint32_t GetIdealRtt() const override { return ideal_rtt_; }
  uint32_t GetMaxFetchTimes() const override { return max_fetch_times_; }

 private:
  const uint32_t max_rtt_;
  const uint32_t ideal_rtt_;
  const uint32_t max_fetch_times_;
};

class DefaultNTPReliableStrategy : public CustomNTPReliableStrategy {
 public:
  DefaultNTPReliableStrategy()
      : CustomNTPReliableStrategy(/*max_rtt=*/3000, /*ideal_rtt=*/100, /*max_fetch_times=*/5) {}
};

// Follows the service's clock, keeping the sample with the shortest round trip. Any thread.
//
// After a login, while ShouldFetch(): MarkRequestStart(), ask the server for its time, and
// Update(server time, GetRequestElapsed()).
class NTPClock {
 public:
  // The local clocks, which tests replace.
  struct Sources {
    std::function<uint64_t()> wall_ms;
    std::function<std::chrono::nanoseconds()> steady;
  };

  // The process's clock. Never destroyed.
  static NTPClock& GetInstance();

  NTPClock();
  explicit NTPClock(Sources sources);

  // Server time in ms since 1970. Without a sample: the local time, or 0 when `server_only`.
  uint64_t GetTimestamp(bool server_only = false) const;
  // Monotonic milliseconds, for time-outs and durations.
  static int64_t GetLocalTimetick();

  bool IsReliable() const;
  bool ShouldFetch() const;

  void MarkRequestStart();
  int32_t GetRequestElapsed() const;
  void Update(uint64_t timestamp, uint32_t rtt);

  void SetStrategy(std::shared_ptr<INTPReliableStrategy> strategy);

  // Forgets every sample and fetch and goes back to the default strategy, as in a new process.
  void ResetForTesting();

 private:
  int64_t MillisecondsSince(std::chrono::nanoseconds tick) const;

  const Sources sources_;
  mutable std::mutex mutex_;
  std::shared_ptr<INTPReliableStrategy> strategy_;
  uint32_t fetch_times_ = 0;
  uint64_t ntp_timestamp_ = 0;  // 0 without a sample.
  uint32_t ntp_rtt_ = 0;
  std::chrono::nanoseconds local_timetick_{0};
  std::chrono::nanoseconds request_start_{0};
};
