#include <optional>

#include "extension/log/log.h"
#include "kiv_chatroom/kiv_chatroom_lib/chatroom/app_callbacks.h"
#include "kiv_chatroom/kiv_chatroom_lib/chatroom/chatroom_manager.h"

namespace kiv_chatroom {
namespace {

// Nothing when the provider is not registered.
template <typename Provider, typename... Arguments>
std::optional<std::string> Ask(const Provider& registered, Arguments... arguments) {
  constexpr int kBufferSize = 1024;
  const auto provider = registered.Get();
  if (!provider) return std::nullopt;
  char buffer[kBufferSize] = {};
  provider(arguments..., buffer, kBufferSize, nullptr);
  buffer[kBufferSize - 1] = '\0';
  return buffer;
}

}  // namespace

bool ChatRoomManager::InvokeGetReloginTokenCallback(std::string& token) {
  const auto answer = Ask(App().custom_token);
  if (!answer) return false;
  KLOG_APP("[ChatRoomManager]InvokeGetReloginTokenCallback, token length: {0}", answer->size());
  if (answer->empty()) return false;
  token = *answer;
  return true;
}

bool ChatRoomManager::InvokeGetLoginTokenCallback(const std::string& app_key,
                                                  const std::string& account, std::string& token) {
  const auto answer = Ask(App().login_token, app_key.c_str(), account.c_str());
  if (!answer) return false;
  KLOG_APP(
      "[ChatRoomManager]InvokeGetLoginTokenCallback: app_key:{0}, account:{1}, "
      "get token length: {2}",
      kbase::MaskSecret(app_key), account, answer->size());
  if (answer->empty()) return false;
  token = *answer;
  KLOG_PRO("[ChatRoomManager]InvokeGetLoginTokenCallback get token: {0}",
           kbase::MaskSecretKeepingLength(token));
  return true;
}

bool ChatRoomManager::InvokeGetLoginExtensionCallback(const std::string& app_key,
                                                      const std::string& account,
                                                      std::string& extension) {
  const auto answer = Ask(App().login_extension, app_key.c_str(), account.c_str());
  if (!answer) return false;
  KLOG_APP(
      "[ChatRoomManager]InvokeGetLoginExtensionCallback: app_key:{0}, account:{1}, "
      "get login extension length: {2}",
      kbase::MaskSecret(app_key), account, answer->size());
  if (answer->empty()) return false;
  extension = *answer;
  KLOG_PRO("[ChatRoomManager]InvokeGetLoginExtensionCallback get login extension: {0}",
           kbase::MaskSecretKeepingLength(extension));
  return true;
}

}  // namespace kiv_chatroom
