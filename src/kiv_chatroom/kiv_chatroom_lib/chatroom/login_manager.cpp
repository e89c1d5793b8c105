#include "kiv_chatroom/kiv_chatroom_lib/chatroom/login_manager.h"

#include <iterator>

#include "extension/log/log.h"
#include "extension/strings/string_util.h"
#include "kiv/chatroom.h"
#include "kiv_chatroom/kiv_chatroom_service/room_cores.h"
#include "net/base/proxy_conf.h"

namespace kiv_chatroom {
namespace {

const char* LoginStatusName(int32_t status) {
  constexpr const char* kNames[] = {"UnLogined", "Logining", "Logined", "Kicked"};
  return status >= 0 && status < std::ssize(kNames) ? kNames[status] : "UnDefined";
}

}  // namespace

int LoginManager::GetLoginState(int64_t room_id) {
  const auto core = service::GetCore(room_id);
  return core && core->IsLoggedIn() ? KIV_CHATROOM_STATE_LOGGED_IN : KIV_CHATROOM_STATE_LOGGED_OUT;
}

bool LoginManager::ShouldRaiseRelogin(int64_t room_id) {
  const auto core = service::GetCore(room_id);
  if (!core) {
    KLOG_APP("should not raise relogin, room core offline : {0}", room_id);
    return false;
  }
  if (const int32_t status = core->GetLoginStatus();
      status != base::core::login_status::kLoggedOut) {
    KLOG_APP("Lshould not raise relogin, room login status : {0} - {1}", room_id,
             LoginStatusName(status));
    return false;
  }
  if (!core->IsAutoRelogin()) {
    KLOG_APP("should not raise relogin, room auto relogin disabled : {0}", room_id);
    return false;
  }
  return true;
}

void LoginManager::PreReloginOrExit(int64_t room_id, service::ChatRoomExitReason reason) {
  const auto core = service::GetCore(room_id);
  if (!core) return;
  if (reason == service::ChatRoomExitReason::kRetry) {
    KLOG_APP("Kiv ChatRoom({0}) core begin to pre relogin...({1})", room_id, reason);
    core->Logout();
    KLOG_APP("Kiv ChatRoom({0}) core pre relogin end!", room_id);
  } else {
    KLOG_APP("Kiv ChatRoom({0}) core begin to exit...({1})", room_id, reason);
    core->Reset(/*keep=*/true);
    KLOG_APP("Kiv ChatRoom({0}) core exit end!({1})", room_id, reason);
  }
}

void LoginManager::SetProxy(int type, const std::string& host, uint16_t port,
                            const std::string& user, const std::string& password) {
  net::ProxySetting proxy{static_cast<net::ProxyType>(type), kbase::StringTrim(host), port};
  switch (type) {
    case KIV_CHATROOM_PROXY_NONE:
      return net::ProxyConf::GetInstance()->ClearProxy();
    case KIV_CHATROOM_PROXY_HTTP:
    case KIV_CHATROOM_PROXY_SOCKS5:
      proxy.user_name = kbase::StringTrim(user);
      proxy.password = kbase::StringTrim(password);
      [[fallthrough]];
    case KIV_CHATROOM_PROXY_SOCKS4:
    case KIV_CHATROOM_PROXY_SOCKS4A:
      return net::ProxyConf::GetInstance()->SetProxy(proxy);
    default:
      KLOG_APP("Proxy type {0} is not support", type);
  }
}

}  // namespace kiv_chatroom
