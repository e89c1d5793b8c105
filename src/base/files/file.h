#pragma once

#include <cstdint>

#include "base/time/time.h"

struct stat;

namespace base {

// What the file functions tell about a file and about their failures.
class File {
 public:
  enum Error : int32_t {
    FILE_OK = 0,
    FILE_ERROR_FAILED = -1,
    FILE_ERROR_IN_USE = -2,
    FILE_ERROR_EXISTS = -3,
    FILE_ERROR_NOT_FOUND = -4,
    FILE_ERROR_ACCESS_DENIED = -5,
    FILE_ERROR_TOO_MANY_OPENED = -6,
    FILE_ERROR_NO_MEMORY = -7,
    FILE_ERROR_NO_SPACE = -8,
    FILE_ERROR_NOT_A_DIRECTORY = -9,
    FILE_ERROR_INVALID_OPERATION = -10,
    FILE_ERROR_IO = -16,
  };

  struct Info {
    static Info FromStat(const struct stat& status);

    int64_t size = 0;
    bool is_directory = false;
    bool is_symbolic_link = false;
    Time last_modified;
    Time last_accessed;
    Time creation_time;  // The last change of status: not every file system records a birth.
  };

  File() = delete;

  // From an errno value.
  static Error OSErrorToFileError(int system_error);
};

}  // namespace base
