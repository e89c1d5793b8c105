// How the TCP link keeps a quiet connection alive and finds out that it is dead.

#include "core/link/link_service.h"
#include "core/link/link_socket.h"
#include "core/link/link_timings.h"
#include "core_basics/global_config.h"
#include "extension/log/log.h"

namespace base::core {

void LinkSocket::NoteSending() {
  send_idle_timer_.Start(GetLinkTimings().send_idle, Step(&LinkSocket::OnIdle));
}

// Any bytes answer a heartbeat.
void LinkSocket::NoteReceiving() {
  heart_ping_timer_.Stop();
  heart_ping_failures_ = 0;
  receive_idle_timer_.Start(GetLinkTimings().receive_idle, Step(&LinkSocket::OnIdle));
}

void LinkSocket::OnIdle() {
  if (closed_) return;
  KLOG_APP("[connection]client idle time works.");
  const auto callback = GetCallback();
  if (callback && !callback->IsHeartbeatAllowed()) return;
  RequestHeartbeat();
  heart_ping_failures_ = 0;
  const auto timeout_ms = static_cast<int64_t>(GlobalConfig::GetInstance()->heartPingTimeout);
  heart_ping_timer_.Start(TimeDelta::FromMilliseconds(timeout_ms),
                          Step(&LinkSocket::OnHeartPingTimeout));
}

void LinkSocket::OnHeartPingTimeout() {
  if (closed_) return;
  const uint32_t failures = ++heart_ping_failures_;
  if (const auto callback = GetCallback()) {
    const LinkAddress server = address();
    callback->OnPingTimeout(server.host, server.port, kMaxHeartPingFailures, failures);
  }
  if (failures >= kMaxHeartPingFailures) {
    KLOG_ERR("[connection]client heart-pings has been finally timeout.");
    OnCloseEvent(kHeartbeatFailed);
    return;
  }
  RequestHeartbeat();
  KLOG_ERR(
      "[connection]client heart-pings has been timeout and start heart-ping with short timeout for "
      "{0} times.",
      failures);
  heart_ping_timer_.Start(GetLinkTimings().heart_ping_retry, Step(&LinkSocket::OnHeartPingTimeout));
}

void LinkSocket::RequestHeartbeat() {
  const auto core = core_.lock();
  if (const auto service = core ? core->GetLinkService() : nullptr) service->PostSendEmptyPacket();
}

}  // namespace base::core
