/*
 * Turns location keys into paths, first from a cache, then from two providers in turn. Providers
 * derive some locations from others by calling PathService::Get again: DIR_TEST_DATA needs
 * DIR_SOURCE_ROOT, which needs DIR_EXE, which needs FILE_EXE. Each step on the way is cached as
 * well. Failures are not cached, so a folder that appears later is found by the next call.
 */
#include "base/path_service.h"

#include <mutex>
#include <unordered_map>

#include "base/files/file_util.h"
#include "base/no_destructor.h"
#include "platform/folders.h"

namespace base {
namespace {

struct PathCache {
  // Guards `paths`. It is not recursive, so it must not be held while a provider runs.
  std::mutex mutex;
  std::unordered_map<int, FilePath> paths;
};

PathCache& Cache() {
  static NoDestructor<PathCache> cache;
  return *cache;
}

// An empty path means "no answer" throughout, and leaves `result` as it was.
bool Answer(const FilePath& path, FilePath* result) {
  if (!path.empty()) *result = path;
  return !path.empty();
}

bool FolderOf(int key, FilePath* result) {
  FilePath path;
  return PathService::Get(key, &path) && Answer(path.DirName(), result);
}

bool ExistingFolderBelow(int key, std::string_view below, FilePath* result) {
  FilePath path;
  return PathService::Get(key, &path) && DirectoryExists(path.Append(below)) &&
         Answer(path.Append(below), result);
}

}  // namespace

bool PathService::Get(int key, FilePath* result) {
  // The current folder can change at any time, so it bypasses the cache.
  if (key == DIR_CURRENT) return GetCurrentDirectory(result);

  PathCache& cache = Cache();
  {
    std::lock_guard lock(cache.mutex);
    if (const auto found = cache.paths.find(key); found != cache.paths.end()) {
      return Answer(found->second, result);
    }
  }
  // Providers ask for other keys, so they run without the lock.
  FilePath path;
  // The second provider runs just when the first has no answer, as for DIR_EXE, which falls to the
  // default case of PathProviderLinux.
  if (!PathProviderLinux(key, &path) && !PathProvider(key, &path)) return false;
  if (path.ReferencesParent()) {
    // A ".." behind a link leads elsewhere than its text says.
    path = PathExists(path) ? ResolveLinks(path) : MakeAbsoluteFilePath(path);
  }
  if (!Answer(path, result)) return false;
  // Another thread may have stored the same key meanwhile; the later answer replaces the earlier
  // one.
  std::lock_guard lock(cache.mutex);
  cache.paths[key] = path;
  return true;
}

void PathService::ForgetAnswersForTesting() {
  PathCache& cache = Cache();
  std::lock_guard lock(cache.mutex);
  cache.paths.clear();
}

bool PathProviderLinux(int key, FilePath* result) {
  FilePath folder;
  switch (key) {
    case FILE_EXE:
      return Answer(FilePath(platform::ExecutableFile()), result);
    case FILE_MODULE:
      return Answer(FilePath(platform::ModuleFile()), result);
    case DIR_SOURCE_ROOT:
      // Two levels above the executable's folder: for /a/out/bin/app, DIR_EXE is /a/out/bin,
      // FolderOf gives /a/out, and DirName gives /a.
      return FolderOf(DIR_EXE, &folder) && Answer(folder.DirName(), result);
    case DIR_USER_DESKTOP:
      return ExistingFolderBelow(DIR_HOME, "Desktop", result);
    case DIR_APP_DATA:
      return Answer(FilePath(platform::UserConfigFolder()), result);
    case DIR_LOCAL_APP_DATA:
      return Answer(FilePath(platform::UserDataFolder()), result);
    default:
      return false;
  }
}

bool PathProvider(int key, FilePath* result) {
  switch (key) {
    case DIR_EXE:
      return FolderOf(FILE_EXE, result);
    case DIR_MODULE:
      return FolderOf(FILE_MODULE, result);
    case DIR_TEMP:
      return GetTempDir(result);
    case DIR_HOME:
      return Answer(GetHomeDir(), result);
    case DIR_TEST_DATA:
      return ExistingFolderBelow(DIR_SOURCE_ROOT, "base/test/data", result);
    default:
      return false;
  }
}

}  // namespace base
