/*
 * Takes the pending link-keep event from the reporter and either finishes it with a closing entry
 * or removes it, depending on whether the network still looks as it did at the event's latest
 * entry.
 */
#include "core/link/link_keep_report.h"

#include <memory>
#include <mutex>

#include "base/no_destructor.h"
#include "core/link/link_types.h"
#include "core_basics/ntp_clock.h"
#include "net/base/net_util.h"
#include "statistics/events/exception_events.h"
#include "statistics/stat_reporter.h"

namespace base::core {
namespace {

constexpr int32_t kCloseOperation = 1;

// Compares with the latest entry; an event without entries counts as begun on another network.
bool BeganOnSameNetwork(const kiv_statistics::StatEvent& event, bool online) {
  return !event.extensions.empty() && event.extensions.back()->net_connect == online &&
         event.extensions.back()->net_type == kiv_statistics::kReportedNetType;
}

}  // namespace

void FinishLinkKeepReport(const std::string& host, uint16_t port, uint32_t code,
                          const std::string& trace_id) {
  // All links share one pending event, and rooms tend to lose their links together.
  static NoDestructor<std::mutex> mutex;
  // Held from the look-up to the end, so that two links cannot both close the same event.
  std::lock_guard lock(*mutex);

  kiv_statistics::StatReporter& reporter = kiv_statistics::GetStatReporter();
  // Null both when no event is pending and when the key holds another type; either way the key is
  // cleared below.
  const auto event = std::dynamic_pointer_cast<kiv_statistics::LinkKeepExceptionsEvent>(
      reporter.GetEvent(kiv_statistics::kLinkKeepEventKey));
  // Read once, so that the check and the closing entry agree even if the network changes in
  // between.
  const bool online = net::IsOnline();
  if (!event || !BeganOnSameNetwork(*event, online)) {
    reporter.RemoveEvent(kiv_statistics::kLinkKeepEventKey);
    return;
  }

  const auto closing = std::make_shared<kiv_statistics::ExceptionsEventExtension>();
  closing->target = JoinHostAndPort(host, port);
  closing->description = NetErrorCodeToString(code);
  closing->code = static_cast<int32_t>(code);
  closing->start_time = NTPClock::GetInstance().GetTimestamp();
  closing->net_connect = online;
  closing->net_type = kiv_statistics::kReportedNetType;
  closing->operation = kCloseOperation;
  event->AddSubEvent(closing);
  event->trace_id = trace_id;
  reporter.FinishEvent(event);
}

}  // namespace base::core
