#pragma once

#include "base/files/file_path.h"

namespace base {

enum PathKey : int {
  DIR_CURRENT = 1,
  DIR_EXE = 2,
  DIR_MODULE = 3,  // The folder of this library's file.
  DIR_TEMP = 4,
  DIR_HOME = 5,
  FILE_EXE = 6,
  FILE_MODULE = 7,
  DIR_SOURCE_ROOT = 8,
  DIR_USER_DESKTOP = 9,
  DIR_TEST_DATA = 10,
  DIR_APP_DATA = 109,
  DIR_LOCAL_APP_DATA = 110,
};

// Well-known locations. Each answer but the current folder is kept for the process. Any thread.
class PathService {
 public:
  PathService() = delete;

  // False, with `result` untouched, when the location is unknown or has no meaning on Linux.
  static bool Get(int key, FilePath* result);

  // Drops the kept answers, so that the next look-up asks the system again.
  static void ForgetAnswersForTesting();
};

// The sources that PathService asks: the one for what the system knows, then the one for the rest.
bool PathProviderLinux(int key, FilePath* result);
bool PathProvider(int key, FilePath* result);

}  // namespace base
