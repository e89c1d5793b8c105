/*
 * Times a traced call by the life of an ApiAutoTracer. Its constructor registers an unfinished
 * event with the reporter, and its destructor finishes that same event. The switch is consulted
 * only in IsReady, so tracers do the same work whether it is on or off.
 */
#include "statistics/events/api_trace_event.h"

#include <json/value.h>

#include <atomic>

#include "base/no_destructor.h"
#include "extension/device/uuid.h"
#include "statistics/stat_reporter.h"

namespace kiv_statistics {
namespace {

std::atomic<bool> g_api_trace_enabled = false;

// Ties together the traces of one run of the process.
const std::string& ActiveId() {
  // Made on first use and then kept for the rest of the process.
  static const base::NoDestructor<std::string> id(kbase::GenerateUUID());
  return *id;
}

}  // namespace

void SetApiTraceEnabled(bool enabled) { g_api_trace_enabled = enabled; }

Json::Value StatEventApiTrace::ToJson() const {
  Json::Value json = StatEvent::ToJson();
  json["class_name"] = class_name;
  json["api_name"] = api_name;
  json["error_msg"] = error_msg;
  json["error_code"] = error_code;
  // Only code 200 gives state 0.
  json["state"] = error_code == kSucceeded ? 0 : 1;
  json["action"] = action;
  json["active_id"] = ActiveId();
  return json;
}

bool StatEventApiTrace::IsReady() const { return g_api_trace_enabled && StatEvent::IsReady(); }

ApiAutoTracer::ApiAutoTracer(std::string_view class_name, std::string_view api_name) {
  event_->class_name = class_name;
  event_->api_name = api_name;
  GetStatReporter().AddEvent(event_, /*finish_now=*/false);
}

ApiAutoTracer::~ApiAutoTracer() {
  // Must precede FinishEvent, which hands the event over as complete.
  if (std::this_thread::get_id() != thread_) event_->action = 1;
  GetStatReporter().FinishEvent(event_);
}

}  // namespace kiv_statistics
