// The core's link: making and destroying it, and what its reports lead to.
#include <utility>

#include "core/link/link_service.h"
#include "core/runtime/kiv_core_impl.h"
#include "core/runtime/kiv_task.h"
#include "core_basics/global_config.h"
#include "core_basics/ntp_clock.h"
#include "extension/log/log.h"

namespace base::core {
namespace {

using net::NetworkChangeNotifier;

constexpr uint8_t kLoginCommand = 2;

void ApplyCustomClockStrategy() {
  const auto config = GlobalConfig::GetInstance();
  const auto max_rtt = config->ntpMaxRtt.load();
  const auto ideal_rtt = config->ntpIdealRtt.load();
  const auto max_fetch_times = config->ntpMaxFetchTimes.load();
  if (!max_rtt || !ideal_rtt || !max_fetch_times) return;
  NTPClock::GetInstance().SetStrategy(
      std::make_shared<CustomNTPReliableStrategy>(*max_rtt, *ideal_rtt, *max_fetch_times));
  KLOG_APP(
      "[core] Set custom NTP reliable strategy, max RTT: {0}, ideal RTT: {1}, max fetch times: {2}",
      *max_rtt, *ideal_rtt, *max_fetch_times);
}

}  // namespace

class KivCore_Impl::DisConnectTask final : public KivTask {
 public:
  DisConnectTask(std::weak_ptr<KivCore_Impl> core, uint32_t code, uint64_t ticket)
      : core_(std::move(core)), code_(code), ticket_(ticket) {}

 private:
  void Run() override {
    const auto core = core_.lock();
    if (core && core->pending_disconnect_.compare_exchange_strong(ticket_, 0)) {
      core->HandleDisconnect(code_);
    }
  }

  std::weak_ptr<KivCore_Impl> core_;
  uint32_t code_;
  uint64_t ticket_;
};

void KivCore_Impl::CreateLinkService(uint16_t link_service_id, uint16_t login_service_id,
                                     uint32_t connection_type) {
  RemoveLink();
  std::vector<Request> waiting = TakeWaitingRequests();
  // The failure of the former login would be taken for that of the one about to start.
  std::erase_if(waiting, [&](const Request& request) {
    return request->frame.service_id == login_service_id_ &&
           request->frame.command_id == kLoginCommand;
  });
  FailRequestsSoon(std::move(waiting));
  // So would a loss of the former link that the core thread has not come to yet.
  if (pending_disconnect_.exchange(0) != 0) SetDisconnectReported(false);

  link_service_id_ = link_service_id;
  login_service_id_ = login_service_id;
  std::shared_ptr<ILinkService> link = MakeLinkService(weak_from_this(), link_service_id);
  link->SetSocketEventFunction(callbacks_.switch_link_address, connection_type);
  link->SetCore(weak_from_this());
  link->SetCallbackTarget(shared_from_this());
  link->OnLoad();

  std::unique_lock lock(services_mutex_);
  // The link holds the core, so one that Clean has missed would keep both for ever.
  if (takes_tasks_) {
    services_[link_service_id] = link;
    link.swap(link_service_);
  }
  lock.unlock();
  // What is left is the link that came too late, or one that another thread made meanwhile.
  if (link) ShutDownLink(*link);
}

void KivCore_Impl::DestroyLinkService() {
  if (RemoveLink()) FailRequestsSoon(TakeWaitingRequests());
}

bool KivCore_Impl::RemoveLink() {
  std::unique_lock lock(services_mutex_);
  const auto link = std::exchange(link_service_, nullptr);
  if (!link) return false;
  services_.erase(link->service_id());
  lock.unlock();
  ShutDownLink(*link);
  return true;
}

// In this order the closing is reported to nobody.
void KivCore_Impl::CloseLink(ILinkService& link) {
  link.CloseSocket();
  link.ClearCallbackTarget();
  link.ReleaseSocket();
}

void KivCore_Impl::ShutDownLink(ILinkService& link) {
  CloseLink(link);
  link.OnUnload();
  link.Uninit();
}

void KivCore_Impl::FailRequestsSoon(std::vector<Request> requests) {
  if (requests.empty()) return;
  PostTask(Weakly(
      [requests = std::move(requests)](KivCore_Impl& core) { core.FailRequests(requests); }));
}

std::shared_ptr<ILinkService> KivCore_Impl::GetLinkService() const {
  std::lock_guard lock(services_mutex_);
  return link_service_;
}

void KivCore_Impl::VandalizeLink() {
  if (const auto link = GetLinkService()) link->VandalizeSocket();
}

void KivCore_Impl::OnLinkAttempt(const std::string& link_address,
                                 const std::string& connected_address, uint16_t port,
                                 int32_t ip_protocol, uint32_t connection_type, uint32_t error,
                                 bool timeout, const std::string& message) {
  const auto owner = owner_functions();
  if (!owner->connection_state) return;
  ConnectionStateChangedCoreCallbackParam record;
  record.core = weak_from_this();
  record.link_address = link_address;
  record.connected_address = connected_address;
  record.port = port;
  record.ip_protocol_version = ip_protocol;
  record.connection_type = connection_type;
  record.error_code = error;
  record.timeout = timeout;
  record.message = message;
  RunGuarded([&] { owner->connection_state(&record); });
}

void KivCore_Impl::OnConnect(uint32_t code) {
  ReportConnectResult(code);
  ApplyCustomClockStrategy();
}

void KivCore_Impl::ReportConnectResult(uint32_t code) {
  const auto owner = owner_functions();
  if (!owner->connect_link) return;
  ConnectLinkCoreCallbackParam record;
  record.core = weak_from_this();
  record.connected = code == kNetSuccess;
  record.error_code = static_cast<int32_t>(code);
  RunGuarded([&] { owner->connect_link(&record); });
}

void KivCore_Impl::OnDisconnect(uint32_t code, const std::string& message, bool /*timeout*/) {
  if (!takes_tasks_ || !ClaimDisconnect()) return;
  // Before the owner hears of it and replaces the link that the report describes.
  if (code == kConnectFailed) ReportConnectFailure(*this, message);
  const uint64_t ticket = ++last_disconnect_ticket_;
  pending_disconnect_ = ticket;
  runner_->PostTask(DisConnectTask(weak_from_this(), code, ticket));
}

void KivCore_Impl::HandleDisconnect(uint32_t code) {
  const int32_t status = GetLoginStatus();
  KLOG_WAR("Disconnected from server, error: {0}({1}), current login status: {2}",
           code == kConnectFailed ? "kConnectFailed" : "kNetError", code, status);
  if (status == login_status::kLoggedOut) {
    KLOG_WAR("Current login status is already logged out, ignore this event!");
    return;
  }
  if (status == login_status::kLoggingIn || status == login_status::kLoggedIn) {
    SetLoginStatus(login_status::kLoggedOut);
  }

  // Taken before the owner is called: what it sends from there belongs to its next link.
  const std::vector<Request> waiting = TakeWaitingRequests();
  if (code == kConnectFailed && GetLinkService()) ReportConnectResult(code);
  FailRequests(waiting);

  const auto owner = owner_functions();
  if (!owner->disconnect) return;
  IAsyncCoreCallbackParam record;
  record.core = weak_from_this();
  owner->disconnect(&record);
}

bool KivCore_Impl::IsHeartbeatAllowed() {
  const auto owner = owner_functions();
  bool allowed = true;
  if (owner->heartbeat_permission) RunGuarded([&] { allowed = owner->heartbeat_permission(); });
  return allowed;
}

void KivCore_Impl::OnPingTimeout(const std::string& address, uint16_t port, uint32_t max_attempts,
                                 uint32_t attempt) {
  const auto owner = owner_functions();
  if (!owner->ping_timeout) return;
  SendPingTimeOutCoreCallbackParam record;
  record.core = weak_from_this();
  record.link_address = address;
  record.port = port;
  record.max_timeout_count = max_attempts;
  record.current_timeout_count = attempt;
  RunGuarded([&] { owner->ping_timeout(&record); });
}

void KivCore_Impl::OnNetworkChanged(NetworkChangeNotifier::ConnectionType type) {
  KLOG_APP("Core network connection type changed to {0}",
           NetworkChangeNotifier::ConnectionTypeToString(type));
  offline_timer_.Stop();
  if (type == NetworkChangeNotifier::CONNECTION_NONE) {
    EnsureRunning(offline_timer_, timings_.offline_grace_ms, &KivCore_Impl::OnStillOffline);
  }
}

void KivCore_Impl::OnStillOffline() {
  constexpr auto kType = NetworkChangeNotifier::CONNECTION_NONE;
  if (IsLoggedIn()) {
    KLOG_APP("Invoke discconect callback, type: {0}, login staus: {1}.", kType,
             login_status::kLoggedIn);
    OnDisconnect(kNetError, "network connection changed", /*timeout=*/false);
  }
  KLOG_APP("Core network connection type changed to {0}, clear last link results.",
           NetworkChangeNotifier::ConnectionTypeToString(kType));
  SetDualStackRacingRecords({}, 0);
}

}  // namespace base::core
