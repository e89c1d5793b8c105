#include "core_basics/system_info.h"

#include <cstdio>

#include "base/time_zone.h"
#include "extension/device/device_id.h"
#include "extension/device/uuid.h"
#include "extension/encrypt/digest.h"
#include "extension/file/file_util.h"
#include "extension/json/json_util.h"
#include "extension/system/system_description.h"
#include "net/base/net_util.h"

namespace base::core {
namespace {

using namespace std::string_view_literals;

struct Translation {
  std::string_view from;
  std::string_view to;
};

constexpr Translation kTimeZoneNames[] = {{"China Standard Time", "CST"}};

constexpr size_t kLongestImageSignature = 8;
constexpr Translation kImageSignatures[] = {
    {"\xFF\xD8\xFF", "image/jpeg"},
    {"\x89PNG\r\n\x1A\n", "image/png"},
    {"GIF87a", "image/gif"},
    {"GIF89a", "image/gif"},
    {"BM", "image/bmp"},
    {"MM\0*"sv, "image/tiff"},
    {"II*\0"sv, "image/tiff"},
};

// A placeholder on a machine without an adapter.
std::string MacAddress() {
  std::string address;
  net::KivNetUtil::GetMacAddress(address);
  return address;
}

Json::Value DeviceIdentifier(const std::string& id) {
  Json::Value identifier;
  identifier["id"] = id;
  identifier["code"] = "00000000";
  return identifier;
}

}  // namespace

std::string SystemInfo::GetClientDescription(const std::string& app_key) {
  static const auto* const description = new std::string(
      "KIV/" + kbase::GetOSName() + "/" + kbase::GetSystemHardwareInfo().manufacturer + "/" +
      kbase::GetOSVersionText() + "/" + GetSDKVersion() + "/" + app_key);
  return *description;
}

std::string SystemInfo::GetDeviceId() {
  std::string id = kbase::GetDeviceId();
  return id.empty() ? MacAddress() : id;
}

std::string SystemInfo::GetDeviceIdDigest(uint32_t prefix) {
  return DigestHex((prefix == 0 ? "" : std::to_string(prefix)) + GetDeviceId());
}

std::string SystemInfo::GetDeviceInfoJson() {
  Json::Value device;
  device["mac"] = DeviceIdentifier(MacAddress());
  device["uuid"] = DeviceIdentifier(DigestHex(kbase::GetDeviceId()));
  return kbase::ToCompactJson(device);
}

std::string SystemInfo::GetOSVersion() {
  static const auto* const description = new std::string(kbase::GetOSDescription());
  return *description;
}

std::string SystemInfo::GetTimeZone() {
  std::string name = GetLocalTimeZoneName();
  for (const auto& [long_name, short_name] : kTimeZoneNames) {
    if (name == long_name) return std::string(short_name);
  }
  return name;
}

std::string SystemInfo::GenerateUUID() { return kbase::GenerateUUID(); }

std::string SystemInfo::DigestHex(std::string_view text) { return kbase::GetStringMd5(text); }

bool SystemInfo::SniffImageMimeType(const std::string& path, std::string& mime) {
  mime.clear();
  const kbase::ScopedFile file(kbase::OpenFileShared(path, "rb"));
  if (!file) return false;
  char bytes[kLongestImageSignature];
  const std::string_view head(bytes, std::fread(bytes, 1, sizeof bytes, file.get()));
  for (const auto& [signature, type] : kImageSignatures) {
    if (head.starts_with(signature)) mime = type;
  }
  return !mime.empty();
}

}  // namespace base::core
