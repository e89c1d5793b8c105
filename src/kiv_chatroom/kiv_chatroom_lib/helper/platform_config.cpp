#include "kiv_chatroom/kiv_chatroom_lib/helper/platform_config.h"

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>

#include "core_basics/global_config.h"
#include "core_basics/private_server_setting.h"
#include "extension/file/app_data.h"
#include "extension/file/file_util.h"
#include "extension/log/log.h"
#include "kiv_chatroom/kiv_chatroom_lib/helper/strict_json.h"

namespace kiv_chatroom {
namespace {

constexpr char kServerConfigFile[] = "chatroom_kiv_server.conf";

constexpr char kPrivateServerKey[] = "109";
constexpr char kPublicSection[] = "110";
constexpr char kPrivateSection[] = "111";

struct NamedSetting {
  const char* section_name;
  const char* name;
  const char* section;
  const char* key;
  bool is_text = false;
};

constexpr NamedSetting kNamedSettings[] = {
    {"public_config", "dedicated_cluste_flag", kPublicSection, "2"},
    {"public_config", "nego_key_neca", kPublicSection, "3"},
    {"public_config", "comm_enca", kPublicSection, "4"},
    {"public_config", "hand_shake_type", kPublicSection, "5"},
    {"private_config", "nego_key_enca_key_parta", kPrivateSection, "2", true},
    {"private_config", "nego_key_enca_key_partb", kPrivateSection, "3", true},
    {"private_config", "nego_key_enca_key_version", kPrivateSection, "4"},
};

Json::Value NumberSettings(const Json::Value& named) {
  Json::Value config;
  if (named.isMember("private_config")) config[kPrivateServerKey] = true;
  for (const NamedSetting& setting : kNamedSettings) {
    const Json::Value& section = named[setting.section_name];
    if (!section.isMember(setting.name)) continue;
    const Json::Value& value = section[setting.name];
    config[setting.section][setting.key] =
        setting.is_text ? Json::Value(value.asString()) : Json::Value(value.asInt());
  }
  return config;
}

// Everything is read before anything is stored.
struct Settings {
  std::optional<bool> dedicated_cluster;
  std::optional<int32_t> asymmetric_scheme;
  std::optional<int32_t> symmetric_cipher;
  std::optional<int32_t> handshake_type;
  std::optional<int32_t> excluder_count;
  std::optional<uint64_t> excluder_time;

  bool private_server = false;
  std::optional<std::string> key1;
  std::optional<std::string> key2;
  std::optional<int32_t> key_version;
  std::optional<bool> use_test_server;
};

template <typename T>
void Read(const Json::Value& section, const char* key, std::optional<T>& value) {
  if (section.isMember(key)) value = section[key].as<T>();
}

Settings ReadSettings(const Json::Value& config) {
  Settings settings;
  const Json::Value& common = config[kPublicSection];
  Read(common, "2", settings.dedicated_cluster);
  Read(common, "3", settings.asymmetric_scheme);
  Read(common, "4", settings.symmetric_cipher);
  Read(common, "5", settings.handshake_type);
  Read(common, "6", settings.excluder_count);
  Read(common, "7", settings.excluder_time);

  settings.private_server = config[kPrivateServerKey].asBool();
  if (!settings.private_server) return settings;
  const Json::Value& server = config[kPrivateSection];
  Read(server, "2", settings.key1);
  Read(server, "3", settings.key2);
  Read(server, "4", settings.key_version);
  Read(server, "5", settings.use_test_server);
  return settings;
}

// A line without a placeholder keeps the value out of the log.
template <typename T, typename Field>
void Store(const std::optional<T>& value, Field& field, const char* line) {
  if (!value) return;
  KLOG_APP(line, *value);
  field = *value;
}

}  // namespace

bool PlatformConfig::ReadConfig(const Json::Value& config) {
  const std::optional<Settings> settings = TryRead(config, ReadSettings);
  if (!settings) return false;

  const auto global = base::core::GlobalConfig::GetInstance();
  Store(settings->asymmetric_scheme, global->asymmetricEncryptionAlgorithm,
        "default initenc : {0}");
  Store(settings->symmetric_cipher, global->symmetricEncryptionAlgorithm, "enc :{0}");
  Store(settings->dedicated_cluster, global->specialFlag, "special flag : {0}");
  Store(settings->handshake_type, global->handShakeType, "hand shake type : {0}");
  Store(settings->excluder_count, global->repeatedMessageExcluderMaxCount,
        "repeated message excluder max cached count : {0}");
  Store(settings->excluder_time, global->repeatedMessageExcluderMaxTime,
        "repeated message excluder max cached time : {0}");

  base::core::PrivateServerSetting::GetInstance()->Update([&](auto& server) {
    server.enabled = settings->private_server;
    Store(settings->key1, server.key1, "initenc key1 is not empty");
    Store(settings->key2, server.key2, "initenc key2 is not empty");
    Store(settings->key_version, server.key_version, "initenc key version:{0}");
    Store(settings->use_test_server, server.use_test_server, "use test srv : {0}");
  });
  return true;
}

void PlatformConfig::ApplyServerConfig(std::string_view text) {
  const std::optional<Json::Value> config = TryParse(text, NumberSettings);
  if (config && !config->empty()) ReadConfig(*config);
}

void PlatformConfig::LoadServerConfigFile() {
  // Without our own folder a bare name would be read from the host's current folder.
  const std::string folder = kbase::GetModuleDirectory();
  if (folder.empty()) return;
  std::string text;
  if (kbase::ReadFileToString(folder + kServerConfigFile, &text)) {
    ApplyServerConfig(text);
  }
}

}  // namespace kiv_chatroom
