#pragma once

#include <string_view>

namespace Json {
class Value;
}

namespace kiv_chatroom {

// Applies a deployment's link settings to the global configuration and the private-server setting.
// They hold for the whole process. Settings with a value of the wrong kind change nothing.
class PlatformConfig {
 public:
  PlatformConfig() = delete;

  // The form with numbers for keys, which the enter data carries. False when it is unreadable.
  static bool ReadConfig(const Json::Value& config);

  // The form with names, which people write.
  static void ApplyServerConfig(std::string_view text);

  // The same from "chatroom_kiv_server.conf" in the library's folder, when there is one.
  static void LoadServerConfigFile();
};

}  // namespace kiv_chatroom
