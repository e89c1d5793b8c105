#include "base/files/path_notifications.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <utility>

#include "base/files/file_enumerator.h"

namespace base::internal {
namespace {

constexpr uint32_t kChanges =
    IN_CREATE | IN_DELETE | IN_MOVE | IN_MODIFY | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF;
constexpr int kMaxLinks = 8;

// Empty when the path is not a link.
FilePath LinkDestination(const FilePath& path) {
  char text[PATH_MAX];
  const ssize_t length = readlink(path.value().c_str(), text, sizeof text);
  if (length <= 0) return {};
  const FilePath destination({text, static_cast<size_t>(length)});
  return destination.IsAbsolute() ? destination : path.DirName().Append(destination);
}

}  // namespace

PathNotifications::PathNotifications() : inotify_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {}

bool PathNotifications::Follow(const FilePath& target, bool recursive) {
  if (!inotify_.IsValid()) return false;
  char discarded[4096];
  while (read(descriptor(), discarded, sizeof discarded) > 0) {
  }

  // Adding a watch again keeps it, so nothing is missed in between.
  const std::set<int> former = std::exchange(watches_, {});
  FilePath path = target;
  for (int links = 0; links <= kMaxLinks && !path.empty(); ++links) {
    if (!AddNearestExisting(path.DirName())) return false;
    path = LinkDestination(path);
  }
  // The folder hears nothing of a file that is mounted into it, as a container's hosts file is.
  if (Add(target) == Added::kFailed || (recursive && !AddFoldersBelow(target))) return false;
  for (const int watch : former) {
    if (!watches_.contains(watch)) inotify_rm_watch(descriptor(), watch);
  }
  return true;
}

PathNotifications::Added PathNotifications::Add(const FilePath& path) {
  const int watch = inotify_add_watch(descriptor(), path.value().c_str(), kChanges);
  if (watch >= 0) {
    watches_.insert(watch);
    return Added::kYes;
  }
  const bool may_appear = errno == ENOENT || errno == ENOTDIR || errno == EACCES || errno == ELOOP;
  return may_appear ? Added::kNothingThere : Added::kFailed;
}

bool PathNotifications::AddNearestExisting(const FilePath& folder) {
  const Added added = Add(folder);
  if (added != Added::kNothingThere) return added == Added::kYes;
  // The second try finds a folder that was made before its parent was watched.
  return folder.DirName() != folder && AddNearestExisting(folder.DirName()) &&
         Add(folder) != Added::kFailed;
}

bool PathNotifications::AddFoldersBelow(const FilePath& folder) {
  FileEnumerator walk(folder, /*recursive=*/true, FileEnumerator::DIRECTORIES);
  for (FilePath path = walk.Next(); !path.empty(); path = walk.Next()) {
    if (Add(path) == Added::kFailed) return false;
  }
  return true;
}

}  // namespace base::internal
