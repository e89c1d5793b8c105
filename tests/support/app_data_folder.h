#pragma once

#include "extension/file/app_data.h"
#include "extension/file/file_util.h"
#include "tests/support/files.h"

namespace kiv_test {

// Gives the library a fresh, existing data folder; without one it would use the current folder,
// which tests share. For tests that link the internals.
class AppDataFolder {
 public:
  AppDataFolder() {
    kbase::SetAppDataBaseDir(base_.path());
    kbase::CreateDirectory(kbase::GetAppDataPath());
  }

 private:
  const TempDir base_;
};

}  // namespace kiv_test
