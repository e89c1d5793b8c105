#pragma once

namespace base::win {

// What the running kernel says of itself. Read once and kept for the life of the process.
class OSInfo {
 public:
  // Of the kernel's release: 6.1.76 is {6, 1, 76}.
  struct VersionNumber {
    int major = 0;
    int minor = 0;
    int build = 0;
  };

  enum Architecture {
    X86_ARCHITECTURE = 0,
    X64_ARCHITECTURE = 1,
    IA64_ARCHITECTURE = 2,
    OTHER_ARCHITECTURE = 3
  };

  static const OSInfo* GetInstance();

  VersionNumber version_number() const { return version_number_; }
  Architecture architecture() const { return architecture_; }
  int processors() const { return processors_; }

 private:
  OSInfo();

  VersionNumber version_number_;
  Architecture architecture_ = OTHER_ARCHITECTURE;
  int processors_ = 1;
};

}  // namespace base::win
