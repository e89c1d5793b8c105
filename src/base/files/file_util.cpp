#include "base/files/file_util.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <vector>

#include "base/files/file_enumerator.h"
#include "base/win/scoped_handle.h"
#include "platform/folders.h"

namespace base {
namespace {

constexpr size_t kChunkSize = 64 * 1024;
constexpr mode_t kNewFileMode = 0666;
constexpr mode_t kNewFolderMode = 0777;

const char* Text(const FilePath& path) { return path.value().c_str(); }

bool IsTooLong(const FilePath& path) { return path.value().size() >= PATH_MAX; }

win::ScopedHandle OpenDescriptor(const FilePath& path, int flags, mode_t mode = kNewFileMode) {
  return win::ScopedHandle(
      static_cast<int>(TEMP_FAILURE_RETRY(open(Text(path), flags | O_CLOEXEC, mode))));
}

// Hands the file's bytes to `take` piece by piece, for as long as that answers true.
bool ReadChunks(int file, auto take) {
  const auto chunk = std::make_unique_for_overwrite<char[]>(kChunkSize);
  while (true) {
    const ssize_t count = TEMP_FAILURE_RETRY(read(file, chunk.get(), kChunkSize));
    if (count <= 0) return count == 0;
    if (!take(std::string_view(chunk.get(), static_cast<size_t>(count)))) return false;
  }
}

bool WriteAll(int file, std::string_view data) {
  while (!data.empty()) {
    const ssize_t count = TEMP_FAILURE_RETRY(write(file, data.data(), data.size()));
    if (count <= 0) return false;
    data.remove_prefix(static_cast<size_t>(count));
  }
  return true;
}

// Works from the parent's descriptor, so that a folder swapped for a link meanwhile is not
// followed.
bool DeleteEntry(int parent, const char* name, bool recursive) {
  struct stat status;
  if (fstatat(parent, name, &status, AT_SYMLINK_NOFOLLOW) != 0) {
    return errno == ENOENT || errno == ENOTDIR;
  }
  const bool is_folder = S_ISDIR(status.st_mode);
  if (is_folder && recursive) {
    const int folder = openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder < 0) return false;
    if (!(status.st_mode & S_IWUSR)) fchmod(folder, status.st_mode | S_IWUSR);
    const std::unique_ptr<DIR, int (*)(DIR*)> stream(fdopendir(folder), closedir);
    if (!stream) {
      close(folder);
      return false;
    }
    while (const dirent* entry = readdir(stream.get())) {
      const std::string_view child = entry->d_name;
      if (child == FilePath::kCurrentDirectory || child == FilePath::kParentDirectory) continue;
      if (!DeleteEntry(folder, entry->d_name, true)) return false;
    }
  }
  return unlinkat(parent, name, is_folder ? AT_REMOVEDIR : 0) == 0 || errno == ENOENT;
}

bool CopyLink(const FilePath& from, const FilePath& to) {
  char target[PATH_MAX] = {};
  if (readlink(Text(from), target, sizeof target - 1) < 0) return false;
  unlink(Text(to));
  return symlink(target, Text(to)) == 0;
}

bool CopyEntry(const FilePath& from, const File::Info& info, const FilePath& to) {
  if (info.is_symbolic_link) return CopyLink(from, to);
  if (!info.is_directory) return CopyFile(from, to);
  return DirectoryExists(to) || mkdir(Text(to), kNewFolderMode) == 0;
}

}  // namespace

bool PathExists(const FilePath& path) {
  File::Info info;
  return GetFileInfo(path, &info);
}

bool DirectoryExists(const FilePath& path) {
  File::Info info;
  return GetFileInfo(path, &info) && info.is_directory;
}

bool GetFileInfo(const FilePath& path, File::Info* info) {
  struct stat status;
  if (stat(Text(path), &status) != 0) return false;
  *info = File::Info::FromStat(status);
  return true;
}

bool GetFileSize(const FilePath& path, int64_t* size) {
  File::Info info;
  if (!GetFileInfo(path, &info)) return false;
  *size = info.size;
  return true;
}

bool CreateDirectory(const FilePath& path) { return CreateDirectoryAndGetError(path, nullptr); }

bool CreateDirectoryAndGetError(const FilePath& path, File::Error* error) {
  const auto fail = [error](File::Error code) {
    if (error) *error = code;
    return false;
  };
  if (File::Info info; GetFileInfo(path, &info)) {
    return info.is_directory || fail(File::FILE_ERROR_NOT_A_DIRECTORY);
  }
  if (IsTooLong(path)) return fail(File::FILE_ERROR_FAILED);
  const FilePath parent = path.DirName();
  if (parent == path) return fail(File::FILE_ERROR_NOT_FOUND);
  if (!CreateDirectoryAndGetError(parent, error)) return false;
  if (mkdir(Text(path), kNewFolderMode) == 0) return true;
  // Another thread or process may have been quicker.
  const int cause = errno;
  return (cause == EEXIST && DirectoryExists(path)) || fail(File::OSErrorToFileError(cause));
}

bool DeleteFile(const FilePath& path, bool recursive) {
  // With a final slash the kernel would follow a link.
  return path.empty() || DeleteEntry(AT_FDCWD, Text(path.StripTrailingSeparators()), recursive);
}

bool CopyFile(const FilePath& from, const FilePath& to) {
  if (from.ReferencesParent() || to.ReferencesParent()) return false;
  // Opening a pipe must not block before it is found not to be a file.
  const win::ScopedHandle source = OpenDescriptor(from, O_RDONLY | O_NONBLOCK);
  struct stat status;
  if (!source.IsValid() || fstat(source.Get(), &status) != 0 || !S_ISREG(status.st_mode)) {
    return false;
  }
  // Truncating the target would destroy the source if they are one file.
  if (struct stat other; stat(Text(to), &other) == 0 && other.st_dev == status.st_dev &&
                         other.st_ino == status.st_ino) {
    return false;
  }
  const win::ScopedHandle target =
      OpenDescriptor(to, O_WRONLY | O_CREAT | O_TRUNC, (status.st_mode & ACCESSPERMS) | S_IWUSR);
  return target.IsValid() && ReadChunks(source.Get(), [&](std::string_view chunk) {
           return WriteAll(target.Get(), chunk);
         });
}

bool CopyDirectory(const FilePath& from, const FilePath& to, bool recursive) {
  const FilePath real_from = ResolveLinks(from);
  const FilePath real_to = ResolveLinks(PathExists(to) ? to : to.DirName());
  File::Info info;
  if (real_to.empty() || !GetFileInfo(real_from, &info) || real_from == real_to ||
      real_from.AppendRelativePath(real_to, nullptr)) {
    return false;
  }

  const FilePath top = recursive && DirectoryExists(to) ? to.Append(from.BaseName()) : to;
  if (ResolveLinks(top) == real_from || !CopyEntry(from, info, top)) return false;
  FileEnumerator walk(from, recursive,
                      FileEnumerator::FILES | (recursive ? FileEnumerator::DIRECTORIES : 0));
  for (FilePath path = walk.Next(); !path.empty(); path = walk.Next()) {
    FilePath target = top;
    if (!from.AppendRelativePath(path, &target) || !CopyEntry(path, walk.GetInfo(), target)) {
      return false;
    }
    // The walk passes over a folder that it cannot read, and Move would then delete the source.
    if (walk.GetInfo().is_directory && !walk.GetInfo().is_symbolic_link &&
        access(Text(path), R_OK | X_OK) != 0) {
      return false;
    }
  }
  return !info.is_directory || access(Text(from), R_OK | X_OK) == 0;
}

bool Move(const FilePath& from, const FilePath& to) {
  if (from.ReferencesParent() || to.ReferencesParent()) return false;
  if (std::rename(Text(from), Text(to)) == 0) return true;
  const int cause = errno;
  const bool copied =
      DirectoryExists(from) ? CopyDirectory(from, to, true) : cause == EXDEV && CopyFile(from, to);
  if (copied && DeleteFile(from, true)) return true;
  errno = cause;
  return false;
}

FilePath MakeAbsoluteFilePath(const FilePath& path) {
  FilePath absolute("/");
  if (!path.IsAbsolute() && !GetCurrentDirectory(&absolute)) return {};
  std::vector<std::string> names;
  path.GetComponents(&names);
  for (const std::string& name : names) {
    if (name == FilePath::kParentDirectory) {
      absolute = absolute.DirName();
    } else if (name != FilePath::kCurrentDirectory && !name.starts_with(FilePath::kSeparator)) {
      absolute = absolute.Append(name);
    }
  }
  return IsTooLong(absolute) ? FilePath() : absolute;
}

FilePath ResolveLinks(const FilePath& path) {
  char resolved[PATH_MAX];
  return realpath(Text(path), resolved) ? FilePath(resolved) : FilePath();
}

bool GetTempDir(FilePath* path) {
  const FilePath folder(platform::TempFolder());
  if (IsTooLong(folder)) return false;
  *path = folder.StripTrailingSeparators();
  return true;
}

FilePath GetHomeDir() {
  FilePath home(platform::HomeFolder());
  return !home.empty() || GetTempDir(&home) ? home : FilePath("/");
}

bool GetCurrentDirectory(FilePath* path) {
  char folder[PATH_MAX];
  if (!getcwd(folder, sizeof folder)) return false;
  *path = FilePath(folder);
  return true;
}

bool SetCurrentDirectory(const FilePath& path) { return chdir(Text(path)) == 0; }

FILE* OpenFile(const FilePath& path, const char* mode) {
  return std::fopen(Text(path), (std::string(mode) + 'e').c_str());
}

bool CloseFile(FILE* file) { return !file || std::fclose(file) == 0; }

bool ReadFileToString(const FilePath& path, std::string* contents) {
  if (contents) contents->clear();
  if (path.ReferencesParent()) return false;
  const win::ScopedHandle file = OpenDescriptor(path, O_RDONLY);
  return file.IsValid() && ReadChunks(file.Get(), [contents](std::string_view chunk) {
           if (contents) contents->append(chunk);
           return true;
         });
}

int WriteFile(const FilePath& path, const char* data, int size) {
  if (size < 0) return -1;
  const win::ScopedHandle file = OpenDescriptor(path, O_WRONLY | O_CREAT | O_TRUNC);
  return file.IsValid() && WriteAll(file.Get(), {data, static_cast<size_t>(size)}) ? size : -1;
}

}  // namespace base
