#include "core/link/link_socket_handler.h"

#include <string_view>
#include <utility>

#include "core_basics/ntp_clock.h"
#include "extension/log/log.h"

namespace base::core {
namespace {

constexpr std::string_view kStateNames[] = {"initial", "connected", "disconnected"};

}  // namespace

LinkSocketHandler::LinkSocketHandler(std::weak_ptr<ILinkDelegate> core, uint32_t ip_protocol,
                                     ReportFunction report)
    : core_(std::move(core)),
      ip_protocol_(ip_protocol),
      report_(std::move(report)),
      start_tick_(NTPClock::GetLocalTimetick()) {}

void LinkSocketHandler::SetForwardTarget(std::weak_ptr<ILinkSocketCallback> target) {
  forward_target_ = std::move(target);
}

void LinkSocketHandler::OnConnect(uint32_t code) {
  KLOG_APP(
      "[LinkServiceMultiple] connected, error code: {0}, IP protocol: {1}, callback state: {2}",
      code, IPProtocolVersionToString(ip_protocol_), kStateNames[state_]);
  if (code != kNetSuccess) return Fail(code, "", /*timeout=*/false);

  State state = kInitial;
  if (!state_.compare_exchange_strong(state, kConnected)) {
    KLOG_WAR(
        "[LinkServiceMultiple] ignore connected callback, IP protocol: {0}, current state: {1}",
        IPProtocolVersionToString(ip_protocol_), kStateNames[state]);
    return;
  }
  PostResult(kNetSuccess, "", /*timeout=*/false);
}

void LinkSocketHandler::OnDisconnect(uint32_t code, const std::string& message, bool timeout) {
  KLOG_APP(
      "[LinkServiceMultiple] disconnected, error: {0}, IP protocol: {1}, message: {2}, callback "
      "state: {3}",
      code, IPProtocolVersionToString(ip_protocol_), message, kStateNames[state_]);
  Fail(code == kNetSuccess ? kNetError : code, message, timeout);
}

void LinkSocketHandler::Fail(uint32_t code, const std::string& message, bool timeout) {
  if (state_.exchange(kDisconnected) == kDisconnected) {
    KLOG_WAR(
        "[LinkServiceMultiple] ignore disconnected callback, IP protocol: {0}, current state: {1}",
        IPProtocolVersionToString(ip_protocol_), kStateNames[kDisconnected]);
    return;
  }
  PostResult(code, message, timeout);
}

void LinkSocketHandler::PostResult(uint32_t error, const std::string& message, bool timeout) {
  const auto core = core_.lock();
  if (!core) return;
  const LinkAttemptResult result{error, NTPClock::GetLocalTimetick() - start_tick_, timeout,
                                 message};
  core->PostTask([handler = weak_from_this(), result] {
    const auto self = handler.lock();
    if (!self) return;
    if (const auto target = self->forward_target_.lock()) {
      target->OnDisconnect(result.error, result.message, result.timeout);
    } else {
      self->report_(result);
    }
  });
}

}  // namespace base::core
