#pragma once

#include <string>

// How the client describes its machine and itself. Any thread; what cannot be read is empty.
namespace kbase {

// "Linux".
std::string GetOSName();
// The kernel's major and minor version, such as "6.1".
std::string GetOSVersionText();
// The name, a space and the version text.
std::string GetOSDescription();
// major * 256 + minor.
int GetOSVersionNumber();

struct SystemHardwareInfo {
  std::string manufacturer;
  std::string product_name;
  std::string reserved;  // Always empty.
};
SystemHardwareInfo GetSystemHardwareInfo();

struct BuildInfo {
  std::string commit_id;  // 40 hex digits; zeros when built outside a repository.
  std::string build_number;
  std::string committer;
  std::string commit_title;
};
BuildInfo GetBuildInfo();

}  // namespace kbase
