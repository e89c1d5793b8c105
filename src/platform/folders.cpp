/*
 * Finds folders from environment variables first and falls back on fixed paths or the password
 * database, and finds the process's own files through /proc and the loader. UserFolder builds on
 * HomeFolder, so an unknown home makes the data and config folders unknown too, unless their own
 * variable is set.
 */
#include "platform/folders.h"

#include <dlfcn.h>
#include <link.h>
#include <pwd.h>
#include <unistd.h>

#include <cinttypes>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "platform/system_file.h"

namespace platform {
namespace {

// A relative path in one of these variables would depend on the host's current folder.
std::string AbsolutePathVariable(const char* name) {
  const char* value = std::getenv(name);
  return value && value[0] == '/' ? value : "";
}

std::string UserFolder(const char* variable, const char* below_home) {
  if (std::string folder = AbsolutePathVariable(variable); !folder.empty()) return folder;
  const std::string home = HomeFolder();
  return home.empty() ? home : home + below_home;
}

// Looks the address up in the kernel's list of mappings. A line such as "7f10-7f20 r-xp 00000000
// 08:01 42 /opt/a.so" covers 0x7f10 up to but not including 0x7f20, and its first slash starts the
// path. A line that does not parse leaves `end` at 0 and so matches nothing.
std::string FileMappedAt(const void* address) {
  const std::string maps = ReadSystemFile("/proc/self/maps").value_or("");
  const auto wanted = reinterpret_cast<uintptr_t>(address);
  for (std::string_view rest = maps; !rest.empty();) {
    const std::string line(TakeLine(rest));
    uintptr_t begin = 0;
    uintptr_t end = 0;
    std::sscanf(line.c_str(), "%" SCNxPTR "-%" SCNxPTR, &begin, &end);
    const size_t path = line.find('/');
    if (begin <= wanted && wanted < end && path != std::string::npos) return line.substr(path);
  }
  return {};
}

}  // namespace

std::string HomeFolder() {
  if (std::string home = AbsolutePathVariable("HOME"); !home.empty()) return home;
  passwd entry;
  passwd* found = nullptr;
  char texts[4096];
  // `found` is null when the user has no entry or the entry does not fit `texts`; both end in an
  // empty path.
  getpwuid_r(geteuid(), &entry, texts, sizeof texts, &found);
  return found && found->pw_dir[0] == '/' ? found->pw_dir : "";
}

std::string TempFolder() {
  const std::string folder = AbsolutePathVariable("TMPDIR");
  return folder.empty() ? "/tmp" : folder;
}

std::string UserDataFolder() { return UserFolder("XDG_DATA_HOME", "/.local/share"); }

std::string UserConfigFolder() { return UserFolder("XDG_CONFIG_HOME", "/.config"); }

std::string ExecutableFile() {
  char path[PATH_MAX];
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path);
  // readlink cuts a long path without saying so, hence a full buffer counts as failure. It adds no
  // terminator either, so the length is passed on.
  if (length <= 0 || length == sizeof path) return {};
  return {path, static_cast<size_t>(length)};
}

std::string ModuleFile() {
  const auto* address = reinterpret_cast<const void*>(&ModuleFile);
  Dl_info info;
  void* module = nullptr;
  if (!dladdr1(address, &info, &module, RTLD_DL_LINKMAP) || !module) return {};
  const char* name = static_cast<const link_map*>(module)->l_name;
  // The executable has no name here, and a relative one is relative to where the host once was.
  return name[0] == '/' ? name : FileMappedAt(address);
}

}  // namespace platform
