/*
 * Serialises the record of an uploaded log archive, adding its size, its URL and the time the
 * event was made to the base fields.
 */
#include "statistics/events/logging_event.h"

#include <json/value.h>

#include "extension/thread/thread_manager.h"

namespace kiv_statistics {

LoggingEvent::LoggingEvent()
    : StatEvent("kiv_sdk_log_report"), report_time(kbase::GetCurrentTimeMs()) {}

Json::Value LoggingEvent::ToJson() const {
  Json::Value json = StatEvent::ToJson();
  json["log_size"] = log_size;
  json["log_url"] = log_url;
  json["report_time"] = report_time;
  return json;
}

}  // namespace kiv_statistics
