/*
 * Builds the events that describe connection, HTTP and request failures, and the one that spans a
 * link's life. The derived types differ only in the defaults their constructors set, and share the
 * serialisation of ExceptionsEventBase. Details of single steps travel as extensions attached with
 * AddSubEvent. The two report functions fill an event and pass it to the reporter, one still open
 * and the other already finished.
 */
#include "statistics/events/exception_events.h"

#include <json/value.h>

#include <memory>
#include <utility>

#include "core_basics/ntp_clock.h"
#include "net/base/net_util.h"
#include "resilix/resilix_types.h"
#include "statistics/stat_reporter.h"

namespace kiv_statistics {
namespace {

constexpr int32_t kConnectAction = 0;
constexpr int32_t kHttpAction = 1;
constexpr int32_t kRequestAction = 2;
constexpr int32_t kLinkKeepAction = 7;

constexpr int32_t kLinkService = static_cast<int32_t>(EMExceptionService::kLink);
constexpr int32_t kConnectedOperation = 0;

}  // namespace

Json::Value ExceptionsEventExtension::ToJson() const {
  Json::Value json = StatEventExt::ToJson();
  json["operation_type"] = operation;
  json["context"] = context;
  json["foreground"] = true;
  json["foreg_backg_switch"] = false;
  return json;
}

// High priority puts these events in the queue that is collected first.
ExceptionsEventBase::ExceptionsEventBase() : StatEvent("exceptions") { priority = kHighPriority; }

Json::Value ExceptionsEventBase::ToJson() const {
  Json::Value json = StatEvent::ToJson();
  json["trace_id"] = trace_id;
  json["action"] = action;
  json["state"] = state;
  json["exception_service"] = exception_service;
  json["process_id"] = process_id;
  return json;
}

TCPExceptionsEvent::TCPExceptionsEvent() {
  action = kConnectAction;
  exception_service = kLinkService;
}

// Leaves exception_service at 0, kUnknown, because an HTTP transfer can belong to several parts of
// the library.
HTTPExceptionsEvent::HTTPExceptionsEvent() { action = kHttpAction; }

BusinessExceptionsEvent::BusinessExceptionsEvent() {
  action = kRequestAction;
  exception_service = kLinkService;
}

LinkKeepExceptionsEvent::LinkKeepExceptionsEvent() {
  action = kLinkKeepAction;
  exception_service = kLinkService;
  // The event is added unfinished, and this key is how it can be found again later.
  key = kLinkKeepEventKey;
}

void ReportLinkKeepException(const std::string& host, uint16_t port) {
  auto connected = std::make_shared<ExceptionsEventExtension>();
  connected->target = host + ":" + std::to_string(port);
  connected->description = "connected";
  connected->start_time = NTPClock::GetInstance().GetTimestamp();
  connected->operation = kConnectedOperation;
  // The link reports its end only when it finds the network as it was here.
  connected->net_type = kReportedNetType;
  // Captured at connect time, since this is the state that the end of the link is compared with.
  connected->net_connect = net::IsOnline();

  auto event = std::make_shared<LinkKeepExceptionsEvent>();
  event->AddSubEvent(connected);
  // The sub-event is attached before this call because ownership of the event moves to the
  // reporter here.
  GetStatReporter().AddEvent(std::move(event), /*finish_now=*/false);
}

void ReportResilixException(const qz_resilix::RSXExceptionData& record) {
  auto event = std::make_shared<ExceptionsEventBase>();
  event->trace_id = record.trace_id;
  event->process_id = record.process_id;
  // Action, state and service all come from the record and replace the defaults of the base; only
  // the priority stays as constructed.
  event->action = record.action;
  event->duration = record.duration;
  event->state = record.state;
  event->exception_service = record.exception_service;
  for (const auto& item : record.items) {
    auto extension = std::make_shared<ExceptionsEventExtension>();
    extension->target = item.target;
    extension->code = item.code;
    extension->description = item.description;
    extension->operation = item.operation_type;
    extension->context =
        item.context.empty() ? "Exception raise from high availability SDK" : item.context;
    event->AddSubEvent(extension);
  }
  // The failure is already over, so nothing has to finish this event later.
  GetStatReporter().AddEvent(std::move(event), /*finish_now=*/true);
}

}  // namespace kiv_statistics
