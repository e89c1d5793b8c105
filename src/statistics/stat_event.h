#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Json {
class Value;
}

namespace kiv_statistics {

// The only network type that is ever reported.
inline constexpr int32_t kReportedNetType = 1;

// One step or attempt within an event.
struct StatEventExt {
  virtual ~StatEventExt() = default;
  virtual Json::Value ToJson() const;

  int32_t code = 0;
  bool succeed = false;
  std::string target;
  std::string operation_type;
  std::string description;
  std::string tcp_failed_reason;
  std::string ip_port;
  uint64_t start_time = 0;  // Ms since 1970; not reported.
  uint64_t duration = 0;
  int32_t net_type = 0;
  bool net_connect = true;
  bool dual_stack = false;
};

// Something that the library reports about itself. Its producer fills it, shares it with the
// reporter, and leaves it alone once it is finished. Times are in milliseconds.
struct StatEvent {
  // The values of `priority`, which chooses the report queue.
  static constexpr int32_t kLowPriority = 0;
  static constexpr int32_t kNormalPriority = 1;
  static constexpr int32_t kHighPriority = 2;

  explicit StatEvent(std::string event_name = {}) : name(std::move(event_name)) {}
  virtual ~StatEvent() = default;

  // The members that all kinds share. A kind starts from these and adds its own.
  virtual Json::Value ToJson() const;
  virtual void AddSubEvent(const std::shared_ptr<StatEventExt>& extension);
  // An event that is not ready when it is finished is dropped.
  virtual bool IsReady() const { return start_time != 0; }
  virtual bool IsReportable() const { return true; }
  // Whether the start time must not fall back to the local clock.
  virtual bool UseServerTimeOnly() const { return false; }
  virtual bool IsExpired(uint64_t now, uint64_t limit) const;

  // A start that lies after `now`, as it may after a clock correction, gives 0.
  uint64_t Age(uint64_t now) const { return now > start_time ? now - start_time : 0; }

  std::string report_key;   // The report to go into; empty for that of the reporter's app key.
  std::string user_id;      // When empty, the reporter's is filled in at the finish.
  uint64_t start_time = 0;  // Server time; stamped by the reporter when 0.
  uint64_t start_tick = 0;  // Monotonic; stamped by the reporter when 0.
  uint64_t duration = 0;    // Computed at the finish when 0.
  int32_t net_type = 0;
  bool net_connect = true;
  bool v2 = false;
  std::string name;  // The kind, under which the report lists the event.
  std::string key;   // Finds the event again while it is pending; empty when it never is.
  int32_t priority = kNormalPriority;
  std::vector<std::shared_ptr<StatEventExt>> extensions;
};

}  // namespace kiv_statistics
