#include "extension/system/system_description.h"

#include "base/sys_info.h"
#include "build_record.h"

namespace kbase {

std::string GetOSName() { return base::SysInfo::OperatingSystemName(); }

std::string GetOSVersionText() { return base::SysInfo::OperatingSystemVersion(); }

std::string GetOSDescription() { return GetOSName() + " " + GetOSVersionText(); }

int GetOSVersionNumber() {
  int32_t major = 0;
  int32_t minor = 0;
  int32_t third = 0;
  base::SysInfo::OperatingSystemVersionNumbers(&major, &minor, &third);
  return (major << 8) + minor;
}

SystemHardwareInfo GetSystemHardwareInfo() {
  return {base::SysInfo::SystemManufacturer(), base::SysInfo::SystemProductName()};
}

BuildInfo GetBuildInfo() {
  return {build_record::kCommitId, build_record::kBuildNumber, build_record::kCommitter,
          build_record::kCommitTitle};
}

}  // namespace kbase
