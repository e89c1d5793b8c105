#include "base/files/file.h"

#include <sys/stat.h>

#include <cerrno>
#include <utility>

#include "base/metrics/histogram_macros.h"

namespace base {

File::Info File::Info::FromStat(const struct stat& status) {
  return {.size = status.st_size,
          .is_directory = S_ISDIR(status.st_mode),
          .is_symbolic_link = S_ISLNK(status.st_mode),
          .last_modified = Time::FromTimeSpec(status.st_mtim),
          .last_accessed = Time::FromTimeSpec(status.st_atim),
          .creation_time = Time::FromTimeSpec(status.st_ctim)};
}

File::Error File::OSErrorToFileError(int system_error) {
  static constexpr std::pair<int, Error> kErrors[] = {
      {ENOENT, FILE_ERROR_NOT_FOUND},
      {ENOTDIR, FILE_ERROR_NOT_A_DIRECTORY},
      {EMFILE, FILE_ERROR_TOO_MANY_OPENED},
      {ENFILE, FILE_ERROR_TOO_MANY_OPENED},
      {EACCES, FILE_ERROR_ACCESS_DENIED},
      {EPERM, FILE_ERROR_ACCESS_DENIED},
      {EROFS, FILE_ERROR_ACCESS_DENIED},
      {EISDIR, FILE_ERROR_ACCESS_DENIED},
      {ENOMEM, FILE_ERROR_NO_MEMORY},
      {EIO, FILE_ERROR_IO},
      {ENXIO, FILE_ERROR_IO},
      {ENODEV, FILE_ERROR_IO},
      {EBUSY, FILE_ERROR_IN_USE},
      {ENOSPC, FILE_ERROR_NO_SPACE},
      {EDQUOT, FILE_ERROR_NO_SPACE},
      {EEXIST, FILE_ERROR_EXISTS},
      {ETXTBSY, FILE_ERROR_INVALID_OPERATION},
  };
  for (const auto& [code, error] : kErrors) {
    if (code == system_error) return error;
  }
  HISTOGRAM_SPARSE("PlatformFile.UnknownErrors.Windows", system_error);
  return FILE_ERROR_FAILED;
}

}  // namespace base
