#pragma once

#include <cstdint>
#include <string>

#include "base/files/file_path.h"

namespace base {

// Facts about the machine. Any thread.
class SysInfo {
 public:
  SysInfo() = delete;

  // The bytes that this user may still write on the volume that holds `path`; -1 on failure.
  static int64_t AmountOfFreeDiskSpace(const FilePath& path);

  static int NumberOfProcessors();

  static std::string OperatingSystemName();
  // The kernel's "major.minor". The third number is always 0.
  static std::string OperatingSystemVersion();
  static void OperatingSystemVersionNumbers(int32_t* major, int32_t* minor, int32_t* third);

  // From the BIOS; empty where the machine does not tell.
  static std::string BaseBoardManufacturer();
  static std::string SystemManufacturer();
  static std::string SystemProductName();
};

}  // namespace base
