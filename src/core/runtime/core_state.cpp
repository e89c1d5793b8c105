#include "core/runtime/core_state.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "core/abtest/abtest.h"
#include "core_basics/global_config.h"
#include "core_basics/system_info.h"
#include "core_basics/url_session_holder.h"
#include "extension/log/log.h"
#include "net/http/url_session_manager.h"
#include "resilix/resilix_environment.h"
#include "statistics/stat_reporter.h"

namespace base::core {
namespace {

constexpr int32_t kLoginRetryLimitUnset = -1;
constexpr uint32_t kMinLoginRetryLimit = 3;

void RestartABTest(const std::string& app_token, bool clean) {
  ABTest& abtest = GetABTest();
  abtest.CloseDB();
  abtest.SetHttpRequestCallback(&SendThroughResilix);
  abtest.Init(app_token, GlobalConfig::GetInstance()->abtestAddress.load(), clean);
  abtest.SetUpdateCallback([] {});
}

// Unless a limit was set, a login may try each link address of the high-availability object.
void AdoptLinkCount(uint32_t resilix_object_id, const std::string& app_token) {
  const auto object = qz_resilix::ResilixEnvironment::GetResilixObject(resilix_object_id);
  if (!object) return;
  KLOG_APP("[KivCore_Impl::SetAppToken] UpdatebacBusinessToken done");
  const auto links = std::static_pointer_cast<qz_resilix::IQZResilixLinkService>(
      object->GetService(qz_resilix::ServiceType::kLinks));
  if (!links || app_token.empty()) return;

  const uint32_t count = links->GetLinkCount();
  KLOG_APP("[KivCore_Impl::SetAppToken] link_count: {0}", count);
  if (count == 0) return;
  const auto limit = static_cast<int32_t>(std::max(count, kMinLoginRetryLimit));
  int32_t unset = kLoginRetryLimitUnset;
  if (GlobalConfig::GetInstance()->login_retry_max_times.compare_exchange_strong(unset, limit)) {
    KLOG_APP("SetAppToken login_retry_max_times set to {0}", limit);
  }
}

}  // namespace

void CoreState::SetAppToken(const std::string& app_token, bool clean) {
  bool changed = false;
  app_token_.Update(
      [&](std::string& held) { changed = std::exchange(held, app_token) != app_token; });
  if (!changed) return;

  const std::string description = SystemInfo::GetClientDescription(app_token);
  if (!description.empty()) GetURLSessionManager()->SetAppToken(description);
  KLOG_APP("[KivCore_Impl::SetAppToken] app_token: {0}", kbase::MaskSecret(app_token));
  kiv_statistics::GetStatReporter().SetAppkey(
      app_token, static_cast<uint32_t>(GlobalConfig::GetInstance()->customClientType.load()));
  RestartABTest(app_token, clean);
  AdoptLinkCount(resilix_object_id_, app_token);
}

void CoreState::SetUidNumber(uint64_t uid) {
  uid_.Update([&](std::string& text) {
    uid_number_ = uid;
    text = std::to_string(uid);
  });
}

void CoreState::SetAppDataPath(const std::string& path) {
  // An empty path stays the current folder; with a slash it would be the root.
  app_data_path_ = path.empty() || path.ends_with('/') ? path : path + '/';
}

std::string CoreState::GetUserDirectory() {
  const std::string uid = GetUid();
  if (uid.empty()) KLOG_WAR("Get UserDirectory While UID is Empty");
  return app_data_path_.load() + (uid.empty() ? "anonymity" : SystemInfo::DigestHex(uid)) + '/';
}

void CoreState::SetLoginStatus(int32_t status) {
  KLOG_APP("Core set login status: {0}", status);
  login_status_ = status;
}

void CoreState::ForgetLogin() {
  login_status_ = login_status::kLoggedOut;
  disconnect_reported_ = false;
  skip_link_keep_report_ = false;
  uid_number_ = std::numeric_limits<uint64_t>::max();
  SetTraceId({});
}

void CoreState::SetDualStackRacingRecords(const std::vector<DualStackRacingRecord>& records,
                                          uint64_t timestamp) {
  racing_result_ = RacingResult{records, timestamp};
}

uint64_t CoreState::GetDualStackRacingRecords(std::vector<DualStackRacingRecord>& records) const {
  RacingResult result = racing_result_.load();
  records = std::move(result.records);
  return result.timestamp;
}

std::shared_ptr<const CoreState::OwnerFunctions> CoreState::owner_functions() const {
  std::lock_guard lock(owner_functions_mutex_);
  return owner_functions_;
}

// In these two the former functions outlive the lock, as what they hold may call the core when it
// is destroyed.

template <typename Function>
void CoreState::SetOwnerFunction(Function OwnerFunctions::*member, Function function) {
  std::shared_ptr<const OwnerFunctions> former;
  std::lock_guard lock(owner_functions_mutex_);
  auto changed = std::make_shared<OwnerFunctions>(*owner_functions_);
  (*changed).*member = std::move(function);
  former = std::exchange(owner_functions_, std::move(changed));
}

void CoreState::DropOwnerFunctions() {
  std::shared_ptr<const OwnerFunctions> former;
  std::lock_guard lock(owner_functions_mutex_);
  former = std::exchange(owner_functions_, std::make_shared<OwnerFunctions>());
}

void CoreState::SetConnectionStateCallback(ResultSink callback) {
  SetOwnerFunction(&OwnerFunctions::connection_state, std::move(callback));
}

void CoreState::SetConnectLinkCallback(ResultSink callback) {
  SetOwnerFunction(&OwnerFunctions::connect_link, std::move(callback));
}

void CoreState::SetDisconnectCallback(ResultSink callback) {
  SetOwnerFunction(&OwnerFunctions::disconnect, std::move(callback));
}

void CoreState::SetPingTimeoutCallback(ResultSink callback) {
  SetOwnerFunction(&OwnerFunctions::ping_timeout, std::move(callback));
}

void CoreState::SetStreamingPacketCallback(ResultSink callback) {
  SetOwnerFunction(&OwnerFunctions::resend_timeout, std::move(callback));
}

void CoreState::SetHeartbeatPermission(std::function<bool()> permission) {
  SetOwnerFunction(&OwnerFunctions::heartbeat_permission, std::move(permission));
}

void CoreState::SetPacketHandler(PacketHandler handler) {
  SetOwnerFunction(&OwnerFunctions::packet_handler, std::move(handler));
}

void CoreState::SetReplyObserver(ReplyObserver observer) {
  SetOwnerFunction(&OwnerFunctions::reply_observer, std::move(observer));
}

void CoreState::SetUnmatchedReplyHandler(UnmatchedReplyHandler handler) {
  SetOwnerFunction(&OwnerFunctions::unmatched_reply_handler, std::move(handler));
}

void CoreState::SetBeforeDispatchHook(DispatchHook hook) {
  SetOwnerFunction(&OwnerFunctions::before_dispatch, std::move(hook));
}

void CoreState::SetAfterDispatchHook(DispatchHook hook) {
  SetOwnerFunction(&OwnerFunctions::after_dispatch, std::move(hook));
}

void CoreState::SetCustomHandler(CustomHandler handler) {
  SetOwnerFunction(&OwnerFunctions::custom_handler, std::move(handler));
}

void CoreState::InvokeCustomHandler(const kbase::any& argument) {
  const auto owner = owner_functions();
  if (owner->custom_handler) owner->custom_handler(argument);
}

}  // namespace base::core
