#pragma once

#include <cstdint>
#include <string>

#include "statistics/stat_event.h"

namespace kiv_statistics {

// One uploaded log archive.
struct LoggingEvent : StatEvent {
  LoggingEvent();
  Json::Value ToJson() const override;

  int64_t log_size = 0;  // Bytes.
  std::string log_url;
  int64_t report_time;  // When the event was made, in local ms since 1970.
};

}  // namespace kiv_statistics
