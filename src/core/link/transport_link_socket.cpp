#include "core/link/transport_link_socket.h"

#include <algorithm>

#include "core/handshake/handshake_messages.h"
#include "core/link/link_timings.h"
#include "core_basics/global_config.h"
#include "extension/file/app_data.h"
#include "extension/file/file_util.h"

namespace base::core {
namespace {

constexpr uint8_t kMaxPingFailures = 5;

HeartPing::Settings HeartPingSettings() {
  const uint64_t timeout_ms = GlobalConfig::GetInstance()->heartPingTimeout;
  return {.max_failures = kMaxPingFailures,
          .quiet_period_ms = static_cast<uint32_t>(GetLinkTimings().receive_idle.InMilliseconds()),
          .ping_timeout_ms = static_cast<uint32_t>(std::min<uint64_t>(timeout_ms, UINT32_MAX))};
}

}  // namespace

void TransportLinkSocket::GetConnectedAddress(ConnectedLinkAddress& connected) const {
  const LinkAddress address = address_.load();
  connected.address = address.target;
  connected.port = address.port;
  connected.link_type = GetLinkType();
  connected.ip_protocol = address.ip_protocol;
}

std::string TransportLinkSocket::ChooseCAFile() {
  std::string path = GlobalConfig::GetInstance()->clientCAFilePath();
  if (!path.empty()) return path;
  path = kbase::GetAppDataPath() + "cacert.pem";
  return kbase::FilePathExists(path, /*is_directory=*/false) ? path : "";
}

PingedLinkSocket::PingedLinkSocket(const std::weak_ptr<ILinkDelegate>& core,
                                   uint16_t link_service_id, std::string_view parser_log_prefix)
    : TransportLinkSocket(core),
      heart_ping_(HeartPingSettings(), core),
      link_service_id_(link_service_id),
      parser_(parser_log_prefix, [this] { return GetCallback(); }) {}

void PingedLinkSocket::SetUpHeartPing() {
  heart_ping_.SetPingFunction([socket = weak_from_this(), service_id = link_service_id_] {
    LinkFrame heartbeat(static_cast<uint8_t>(service_id), link_command::kHeartbeat);
    if (const auto self = socket.lock()) self->Send(heartbeat, kbase::Voidmable());
  });
  heart_ping_.SetTimeoutFunction([socket = weak_from_this()] {
    const auto self = socket.lock();
    if (!self) return;
    if (const auto callback = self->GetCallback()) callback->OnPingTimeout("", 0, 0, 0);
    self->Close(kHeartbeatFailed);
  });
}

void PingedLinkSocket::ReceiveBytes(std::string_view bytes) {
  // The callback may let go of the socket.
  const auto self = weak_from_this().lock();
  if (!self) return;
  heart_ping_.OnDataReceived();
  if (parser_.Feed(bytes)) return;
  if (const auto core = core_.lock()) core->VandalizeLink();
}

void PingedLinkSocket::ReportConnect(uint32_t code) {
  if (const auto callback = GetCallback()) callback->OnConnect(code);
}

void PingedLinkSocket::ReportDisconnect(uint32_t code, const std::string& message, bool timeout) {
  heart_ping_.Stop();
  if (const auto callback = GetCallback()) callback->OnDisconnect(code, message, timeout);
}

}  // namespace base::core
