#include "core/link/racing_report.h"

#include <algorithm>
#include <memory>

#include "statistics/events/dual_stack_event.h"
#include "statistics/stat_reporter.h"

namespace base::core {
namespace {

using kiv_statistics::StatEventDualStack;

// The statistics service numbers an attempt's end in its own way.
struct ReportedState {
  LinkConnectionState state;
  int32_t number;
  int32_t code;
};

constexpr ReportedState kReportedStates[] = {
    {LinkConnectionState::kConnected, 0, 200},    {LinkConnectionState::kConnectFailed, 1, 415},
    {LinkConnectionState::kTimeout, 2, 408},      {LinkConnectionState::kCancelled, 3, 0},
    {LinkConnectionState::kClosedManually, 4, 0},
};

std::string FamilyName(uint32_t ip_protocol) { return ip_protocol == kIPv4 ? "IPv4" : "IPv6"; }

StatEventDualStack::Attempt ToAttempt(const DualStackRacingRecord& record) {
  StatEventDualStack::Attempt attempt{.family = FamilyName(record.ip_protocol),
                                      .target = record.address,
                                      .duration = static_cast<int32_t>(record.duration)};
  const auto reported = std::ranges::find(kReportedStates, record.state, &ReportedState::state);
  if (reported != std::end(kReportedStates)) {
    attempt.state = reported->number;
    attempt.code = reported->code;
  }
  return attempt;
}

}  // namespace

void ReportDualStackRace(const std::vector<DualStackRacingRecord>& records,
                         const std::vector<std::string>& resolved,
                         const std::string& preferred_family, const ILinkSocket* winner,
                         const std::string& user_id) {
  const auto event = std::make_shared<StatEventDualStack>();
  event->user_id = user_id;
  event->host = records.front().host;
  event->preferred_family = preferred_family;
  event->first_family = FamilyName(records.front().ip_protocol);
  event->dns_result = resolved;
  if (winner) {
    ConnectedLinkAddress address;
    winner->GetConnectedAddress(address);
    event->succeed = true;
    event->success_family = FamilyName(address.ip_protocol);
  }
  for (const DualStackRacingRecord& record : records) event->attempts.push_back(ToAttempt(record));
  kiv_statistics::GetStatReporter().AddEvent(event, /*finish_now=*/true);
}

}  // namespace base::core
