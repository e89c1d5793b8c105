#include "core/link/quic_plugin.h"

#include <dlfcn.h>

#include <optional>
#include <utility>

#include "base/no_destructor.h"
#include "core/abtest/abtest.h"
#include "core_basics/guarded.h"
#include "extension/deployment.h"
#include "extension/file/app_data.h"
#include "extension/log/log.h"

namespace base::core {
namespace {

Guarded<QuicPluginOverrides>& Overrides() {
  static NoDestructor<Guarded<QuicPluginOverrides>> overrides;
  return *overrides;
}

std::optional<Json::Value> Variate(const char* key, Json::ValueType type) {
  const auto variate = GetABTest().GetVariate("quic_connection", "open_flow", key);
  if (!variate || !variate->value.isConvertibleTo(type)) return std::nullopt;
  return variate->value;
}

void ReadPositiveVariate(const char* key, const char* meaning, uint32_t& setting) {
  const auto value = Variate(key, Json::intValue);
  if (!value || value->asInt() <= 0) return;
  setting = static_cast<uint32_t>(value->asInt());
  KLOG_APP("[LinkQuicSocket] set {0} by A/B test variate: {1}", meaning, setting);
}

}  // namespace

std::unique_ptr<quicclient::IQuicClient> LoadQuicClient() {
  std::string folder = Overrides().load().folder;
  if (folder.empty()) folder = kbase::GetModuleDirectory();
  // A bare name would be searched for in folders that are not ours.
  if (folder.empty()) return nullptr;

  void* const plugin = dlopen((folder + "kiv_quic.so").c_str(), RTLD_NOW | RTLD_LOCAL);
  void* const entry = plugin ? dlsym(plugin, "CreateQuicClient") : nullptr;
  if (!entry) return nullptr;
  return std::unique_ptr<quicclient::IQuicClient>(
      reinterpret_cast<decltype(&CreateQuicClient)>(entry)());
}

quicclient::QuicConfig MakeQuicConfig() {
  quicclient::QuicConfig config;
  config.alpn = kbase::GetDeploymentSettings()->quic_alpn;
  config.extra_ca_file = Overrides().load().extra_ca_file;

  ReadPositiveVariate("quic_handshake_timeout", "handshake timeout", config.handshake_timeout_ms);
  ReadPositiveVariate("quic_idle_time", "idle timeout", config.idle_timeout_ms);
  if (const auto value = Variate("enable_redundant_packets", Json::booleanValue)) {
    config.enable_redundant_packets = value->asBool();
    KLOG_APP("[LinkQuicSocket] set enable redundant packets by A/B test variate: {0}",
             config.enable_redundant_packets);
  }
  ReadPositiveVariate("min_redundant_packets", "min redundant packets",
                      config.min_redundant_packets);
  return config;
}

void SetQuicPluginForTesting(QuicPluginOverrides overrides) { Overrides() = std::move(overrides); }

}  // namespace base::core
