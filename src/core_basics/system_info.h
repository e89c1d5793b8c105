#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "extension/memory/singleton.h"

namespace base::core {

// What the library tells the service about itself and the machine. Any thread.
class SystemInfo : public kbase::Singleton<SystemInfo, 0> {
 public:
  static constexpr int32_t GetSDKVersionNumber() { return 101000; }
  static std::string GetSDKVersion() { return "10.10.0"; }
  // As logs and statistics give it. The last number is the SDK's, not that of kbase::GetBuildInfo.
  static std::string GetSDKFileVersion() { return GetSDKVersion() + ".4946"; }

  // "KIV/<system>/<maker>/<system version>/<SDK version>/<app key>". Built once: later calls
  // answer the first call's text, whatever their key.
  static std::string GetClientDescription(const std::string& app_key);

  // The stored device id, or the MAC address when there is none.
  static std::string GetDeviceId();
  // DigestHex of the device id, with the decimal `prefix` before it unless that is 0.
  static std::string GetDeviceIdDigest(uint32_t prefix = 0);
  // {"mac":{"code":...,"id":...},"uuid":{"code":...,"id":...}}, as the login carries it.
  static std::string GetDeviceInfoJson();

  static std::string GetOSVersion();
  static std::string GetTimeZone();
  static std::string GenerateUUID();

  // The MD5 of `text` as 32 lower-case hexadecimal digits.
  static std::string DigestHex(std::string_view text);

  // Recognises JPEG, PNG, GIF, BMP and TIFF files by their first bytes. Otherwise answers false
  // and leaves `mime` empty.
  static bool SniffImageMimeType(const std::string& path, std::string& mime);

  // Whether requests that wait for a reply are subject to frequency control.
  static constexpr bool IsFrequencyControlEnabled() { return true; }
};

}  // namespace base::core
