#include "base/sys_info.h"

#include <sys/statvfs.h>

#include <limits>

#include "base/strings/stringprintf.h"
#include "base/win/os_info.h"
#include "base/win/registry.h"

namespace base {
namespace {

std::string BiosValue(std::string_view name) {
  std::string value;
  win::RegKey(win::HKEY_LOCAL_MACHINE, platform::kBiosKey, win::KEY_READ).ReadValue(name, &value);
  return value;
}

}  // namespace

int64_t SysInfo::AmountOfFreeDiskSpace(const FilePath& path) {
  struct statvfs volume;
  if (statvfs(path.value().c_str(), &volume) != 0) return -1;
  int64_t bytes = 0;
  const bool overflow = __builtin_mul_overflow(volume.f_bavail, volume.f_frsize, &bytes);
  return overflow ? std::numeric_limits<int64_t>::max() : bytes;
}

int SysInfo::NumberOfProcessors() { return win::OSInfo::GetInstance()->processors(); }

std::string SysInfo::OperatingSystemName() { return "Linux"; }

std::string SysInfo::OperatingSystemVersion() {
  const auto version = win::OSInfo::GetInstance()->version_number();
  return StringPrintf("%d.%d", version.major, version.minor);
}

void SysInfo::OperatingSystemVersionNumbers(int32_t* major, int32_t* minor, int32_t* third) {
  const auto version = win::OSInfo::GetInstance()->version_number();
  *major = version.major;
  *minor = version.minor;
  *third = 0;
}

std::string SysInfo::BaseBoardManufacturer() { return BiosValue("BaseBoardManufacturer"); }

std::string SysInfo::SystemManufacturer() { return BiosValue("SystemManufacturer"); }

std::string SysInfo::SystemProductName() { return BiosValue("SystemProductName"); }

}  // namespace base
