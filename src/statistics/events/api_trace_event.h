#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

#include "statistics/stat_event.h"

namespace kiv_statistics {

// Off at first, and no public call turns it on. While it is off, traces are made and discarded.
void SetApiTraceEnabled(bool enabled);

// One call of the V2 interface.
struct StatEventApiTrace : StatEvent {
  static constexpr int32_t kSucceeded = 200;

  StatEventApiTrace() : StatEvent("kiv_api_trace") { priority = kLowPriority; }
  Json::Value ToJson() const override;
  bool IsReady() const override;

  std::string class_name;
  std::string api_name;
  std::string error_msg;
  int32_t error_code = kSucceeded;
  int32_t action = 0;  // 1 when the call ended on another thread than it began on.
};

// Keeps the trace of a call open for as long as it lives. Used by one thread at a time.
class ApiAutoTracer {
 public:
  ApiAutoTracer(std::string_view class_name, std::string_view api_name);
  ~ApiAutoTracer();
  ApiAutoTracer(const ApiAutoTracer&) = delete;
  ApiAutoTracer& operator=(const ApiAutoTracer&) = delete;

  void SetErrorCode(uint32_t code) { event_->error_code = static_cast<int32_t>(code); }

  const std::string& api_name() const { return event_->api_name; }
  std::shared_ptr<const StatEventApiTrace> event() const { return event_; }

 private:
  const std::shared_ptr<StatEventApiTrace> event_ = std::make_shared<StatEventApiTrace>();
  const std::thread::id thread_ = std::this_thread::get_id();
};

}  // namespace kiv_statistics
