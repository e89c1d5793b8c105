#pragma once

#include <set>

#include "base/files/file_path.h"
#include "base/win/scoped_handle.h"

namespace base::internal {

// The inotify watches behind one FilePathWatcher: a descriptor that becomes readable when
// something has happened at or near a path.
class PathNotifications {
 public:
  PathNotifications();

  int descriptor() const { return inotify_.Get(); }

  // Discards what has happened so far and moves the watches to where the path leads now.
  bool Follow(const FilePath& target, bool recursive);

 private:
  enum class Added { kYes, kNothingThere, kFailed };

  Added Add(const FilePath& path);
  bool AddNearestExisting(const FilePath& folder);
  bool AddFoldersBelow(const FilePath& folder);

  win::ScopedHandle inotify_;
  std::set<int> watches_;
};

}  // namespace base::internal
