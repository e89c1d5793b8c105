/*
 * Keeps three folder settings for the whole process and composes data paths from them. Texts are
 * normalised on the way in, so base and name can be joined by plain concatenation. Each setting
 * has a lock of its own, held for one read or write.
 */
#include "extension/file/app_data.h"

#include <mutex>

#include "base/no_destructor.h"
#include "base/path_service.h"
#include "extension/file/file_util.h"
#include "platform/folders.h"

namespace kbase {
namespace {

constexpr char kDefaultFolderName[] = "KIV/";

// Entering one room sets these while the threads of other rooms compose paths.
class FolderSetting {
 public:
  void Set(const std::string& text) {
    const auto folder = base::FilePath(text).NormalizePathSeparators().AsEndingWithSeparator();
    std::lock_guard lock(mutex_);
    folder_ = folder.value();
  }

  // Answers a copy made under the lock, since a reference could change under the caller.
  std::string Get() const {
    std::lock_guard lock(mutex_);
    return folder_;
  }

 private:
  mutable std::mutex mutex_;
  std::string folder_;
};

struct FolderSettings {
  FolderSetting base;
  FolderSetting name;
  FolderSetting install;
};

// Not destroyed at exit, so threads still running then can go on reading the settings.
FolderSettings& Settings() {
  static base::NoDestructor<FolderSettings> settings;
  return *settings;
}

}  // namespace

void SetAppDataBaseDir(std::string folder) { Settings().base.Set(folder); }

void SetAppDataFolderName(std::string name) { Settings().name.Set(name); }

void SetInstallDir(std::string folder) { Settings().install.Set(folder); }

std::string GetAppDataFolderName() {
  const std::string name = Settings().name.Get();
  return name.empty() ? kDefaultFolderName : name;
}

// With the base "/data/" and no name set, this is "/data/KIV/".
std::string GetAppDataPath() { return Settings().base.Get() + GetAppDataFolderName(); }

std::string GetLocalAppDataDir() {
  const std::string folder = platform::UserDataFolder();
  return CreateDirectory(folder) ? PathWithTrailingSeparator(folder) : std::string();
}

std::string GetModuleDirectory() {
  base::FilePath folder;
  base::PathService::Get(base::DIR_MODULE, &folder);
  return folder.AsEndingWithSeparator().value();
}

}  // namespace kbase
