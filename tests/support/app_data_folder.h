#pragma once

#include "extension/file/app_data.h"
#include "extension/file/file_util.h"
#include "tests/support/files.h"

namespace kiv_test {

// Gives the library a fresh, existing data folder; without one it would use the current folder,
// which tests share. The folder's name is the default one again, and neither outlives the test.
// For tests that link the internals.
class AppDataFolder {
 public:
  AppDataFolder() {
    kbase::SetAppDataFolderName("");
    kbase::SetAppDataBaseDir(base_.path());
    kbase::CreateDirectory(kbase::GetAppDataPath());
  }
  ~AppDataFolder() {
    kbase::SetAppDataBaseDir("");
    kbase::SetAppDataFolderName("");
  }
  AppDataFolder(const AppDataFolder&) = delete;
  AppDataFolder& operator=(const AppDataFolder&) = delete;

 private:
  const TempDir base_;
};

}  // namespace kiv_test
