#include <utility>

#include "core/link/link_service.h"
#include "core_basics/system_info.h"
#include "extension/log/log.h"
#include "extension/system/system_description.h"
#include "kiv_chatroom/kiv_chatroom_service/chatroom/chatroom_service.h"
#include "kiv_chatroom/kiv_chatroom_service/chatroom/link_address.h"
#include "net/base/net_util.h"
#include "statistics/events/chatroom_login_event.h"
#include "statistics/stat_reporter.h"

namespace kiv_chatroom::service {
namespace {

namespace login_status = base::core::login_status;
using base::core::SystemInfo;
using kiv_statistics::GetStatReporter;
using kiv_statistics::StatEventChatroomLogin;

constexpr int64_t kRetryWhileExitingMs = 2000;
constexpr uint32_t kTcpLink = 0;
constexpr int kProtocolVersion = 1;
constexpr char kClientTypePc[] = "4";

void PutUnlessEmpty(Property& record, uint32_t tag, std::string value) {
  if (!value.empty()) record.put_string(tag, std::move(value));
}

}  // namespace

std::string ChatRoomService::GetCurrentLinkAddress() const {
  const std::vector<std::string> addresses = addresses_.load();
  return addresses.empty() ? "" : addresses.front();
}

void ChatRoomService::NextLinkServer() {
  addresses_.Update([](std::vector<std::string>& addresses) {
    if (!addresses.empty()) addresses.erase(addresses.begin());
  });
}

void ChatRoomService::Login() {
  Post([this] { ConnectLinkServer(); });
}

void ChatRoomService::ConnectLinkServer() {
  const auto core = GetRoomCore();
  if (!core) {
    KLOG_ERR("[chatroom]core is nullptr");
    return;
  }
  StartLoginEvent();

  switch (core->GetLoginStatus()) {
    case login_status::kLoggedIn:
      return;
    case login_status::kKicked:
      return ReportLinkStep(EnterStep::kConnected, LinkFailure::kKicked);
    case login_status::kExited:
      return Post([this] { ConnectLinkServer(); }, kRetryWhileExitingMs);
  }
  if (!HasLinkAddress()) {
    KLOG_ERR("Link server address empty! ({0})", room_id());
    return ReportLinkStep(EnterStep::kConnected, LinkFailure::kNoAddress);
  }

  core->SetUid(account_);
  core->SetLoginStatus(login_status::kLoggingIn);
  core->CreateLinkService(service_id::kLink, kServiceId, kTcpLink);
  // Only now, when the former link can no longer report its end as that of the new one.
  core->SetDisconnectReported(false);
  KLOG_APP("Begin to Connect Link Server ({0})", room_id());
  ReportLinkStep(EnterStep::kConnecting);

  ParseLinkAddress(GetCurrentLinkAddress(), link_host_, link_port_);
  const auto ip_protocol = static_cast<uint32_t>(config_->linkIPProtocolMode.load());
  KLOG_APP("Connect {0}:{1}, IP protocol: {2}", link_host_, link_port_, ip_protocol);
  if (const auto link = core->GetLinkService()) {
    link->Connect(ip_protocol, link_host_, link_port_, config_->protocolTimeout(), "");
  }
}

void ChatRoomService::OnConnectLink(bool connected) {
  if (connected) {
    ReportLinkStep(EnterStep::kConnected);
    Post([this] { Remote_Auth(); });
    return;
  }
  KLOG_APP("try next link server.");
  if (const auto core = GetRoomCore()) core->SetLoginStatus(login_status::kLoggedOut);
  ReportLinkStep(EnterStep::kConnected, LinkFailure::kConnectFailed);
  NextLinkServer();
  Login();
}

void ChatRoomService::Remote_Auth() {
  const auto core = GetRoomCore();
  if (!core) return;

  if (login_tags_.get_int32(login_tag::kAuthType) != 0 && callbacks_.login_token) {
    callbacks_.login_token(app_key_, account_, token_);
  }
  std::string& login_ext = login_tags_[login_tag::kLoginExt];
  if (callbacks_.login_extension) callbacks_.login_extension(app_key_, account_, login_ext);

  KLOG_APP("Login after link connected, account: {0}", account_);
  if (core->IsRelogin()) KLOG_APP("##start to relogin. {0}", room_id());
  login_tags_.put_int32(login_tag::kRelogin, core->IsRelogin());

  ChatRoomAuthRequest request{.login = login_tags_};
  request.client.put_string(client_tag::kAccount, account_);
  PutUnlessEmpty(request.client, client_tag::kToken, token_);
  FillLoginClientProperty(*core, request.client);
  SendRequest(room_command::kAuth, PackBody(request),
              std::bind_front(&ChatRoomService::OnLoginResponse, this));
}

void ChatRoomService::FillLoginClientProperty(const base::core::IKivCore& core,
                                              Property& client) const {
  KLOG_APP("Linternal version: s:{0}, p:{1}, v:{2}", SystemInfo::GetSDKVersionNumber(),
           kProtocolVersion, SystemInfo::GetSDKVersion());
  const std::string device_id = SystemInfo::GetDeviceId();
  if (!device_id.empty()) KLOG_APP("device uuid: {0}", device_id);
  std::string mac;
  net::KivNetUtil::GetMacAddress(mac);
  KLOG_APP("mac address: {0}", mac);
  const std::string device_info = SystemInfo::GetDeviceInfoJson();
  if (!device_info.empty()) KLOG_APP("spam_id: {0}", device_info);

  client.put_string(client_tag::kClientType, kClientTypePc);
  PutUnlessEmpty(client, client_tag::kOs, kbase::GetOSDescription());
  PutUnlessEmpty(client, client_tag::kDeviceId, device_id);
  PutUnlessEmpty(client, client_tag::kMac, mac.empty() ? device_id : mac);
  client.put_int32(client_tag::kSdkVersion, SystemInfo::GetSDKVersionNumber());
  client.put_string(client_tag::kEdition, "platinum");
  client.put_int32(client_tag::kLoginFlag, 1);
  client.put_int32(client_tag::kProtocolVersion, kProtocolVersion);
  client.put_string(client_tag::kSdkVersionText, SystemInfo::GetSDKVersion());
  client.put_string(client_tag::kSession, core.GetLoginValue());
  PutUnlessEmpty(client, client_tag::kDeviceInfo, device_info);
  client.put_string(client_tag::kAppKey, app_key_);
}

void ChatRoomService::OnLoginResponse(const LinkFrame& frame, const kbase::Unpack& body) {
  EnterChatRoomParam progress{.step = EnterStep::kLogin};
  progress.code = static_cast<int>(frame.result_code);
  if (progress.code == code::kSuccess) {
    if (const auto core = GetRoomCore()) core->SetUid(account_);
    GetStatReporter().SetUserId(account_);
    ChatRoomAuthResponse response;
    response.unmarshal(body);
    login_tags_.put_string(login_tag::kExt, response.my_info.get_string(member_tag::kExt));
    // A reply without the record leaves the pulling as it was: stamping the old server time
    // anew would set the pulling's clock back.
    if (response.cdn_info) ApplyCdnInfo(*response.cdn_info);
    progress.room_info = std::move(response.room_info);
    progress.my_info = std::move(response.my_info);
  }
  RunLoginCallback(progress);
}

void ChatRoomService::ReportLinkStep(EnterStep step, LinkFailure failure) {
  EnterChatRoomParam progress{.step = step};
  progress.code = code::kSuccess;
  if (failure != LinkFailure::kNone) {
    progress.code = code::kConnectionError;
    progress.room_info.put_int32(EnterChatRoomParam::kLinkFailureTag,
                                 static_cast<int32_t>(failure));
  }
  RunLoginCallback(progress);
}

void ChatRoomService::RunLoginCallback(EnterChatRoomParam& progress) {
  if (!GetRoomCore()) {
    KLOG_ERR("[chatroom]RunLoginCallback core is nullptr");
    return;
  }
  progress.room_id = room_id();
  progress.link_host = link_host_;
  progress.link_port = link_port_;
  if (progress.code != code::kSuccess || progress.step == EnterStep::kLogin) {
    FinishLoginEvent(progress.code);
  }
  if (callbacks_.enter) callbacks_.enter(progress);
}

// The event has no key: one account may be logging in to several rooms, on as many threads.
void ChatRoomService::StartLoginEvent() {
  login_event_ = std::make_shared<StatEventChatroomLogin>();
  login_event_->user_id = account_;
  login_event_->room_id = room_id();
  login_event_->servers = addresses_.load();
  GetStatReporter().AddEvent(login_event_, /*finish_now=*/false);
}

void ChatRoomService::FinishLoginEvent(int result) {
  const auto event = std::exchange(login_event_, nullptr);
  if (!event) return;
  event->SetResult(result);
  event->current_server = link_host_ + ":" + std::to_string(link_port_);
  event->SetNetwork(static_cast<int>(net::KivNetUtil::GetAdapterAddresses()));
  GetStatReporter().FinishEvent(event);
}

void ChatRoomService::Exit() {
  Post([this] { Remote_Exit(); });
}

void ChatRoomService::Remote_Exit() {
  const auto core = GetRoomCore();
  if (!core) {
    KLOG_ERR("core is null.");
    return;
  }
  if (!core->IsLoggedIn()) core->SetAutoRelogin(false);
  KLOG_APP("Send exit chatroom packet room id {0} ", room_id());
  SendRequest(room_command::kExit, {},
              [this](const LinkFrame& frame, const kbase::Unpack&) { OnExitResult(frame); });
  KLOG_APP("Send exit chatroom packet end room id {0} ", room_id());
}

void ChatRoomService::OnExitResult(const LinkFrame& frame) {
  if (callbacks_.exit) callbacks_.exit({{room_id(), static_cast<int>(frame.result_code)}});
}

void ChatRoomService::OnKicked(const LinkFrame& frame, const kbase::Unpack& body) {
  const auto kick = ReadResult<ExitChatRoomParam>(frame, body);
  if (const auto core = GetRoomCore()) {
    core->SetLoginStatus(kick.reason == ChatRoomExitReason::kLoggedInElsewhere
                             ? login_status::kKickedByOtherLogin
                             : login_status::kKicked);
  }
  if (callbacks_.exit) callbacks_.exit(kick);
}

}  // namespace kiv_chatroom::service
