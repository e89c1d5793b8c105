#pragma once

#include <memory>

#include "base/callback.h"
#include "base/files/file_path.h"

namespace base {

// Tells its owner that a file or folder may have changed. The target need not exist, nor its
// folders: the watch follows them as they come and go, and follows a target that is a link.
class FilePathWatcher {
 public:
  // `error` says that the watch could not be kept up; no call follows that one.
  using Callback = base::Callback<void(const FilePath& path, bool error)>;

  FilePathWatcher();
  // On any thread, also in the callback. No call starts afterwards.
  ~FilePathWatcher();
  FilePathWatcher(const FilePathWatcher&) = delete;
  FilePathWatcher& operator=(const FilePathWatcher&) = delete;

  // Replaces any earlier watch. The callback runs on the calling thread, which must have a message
  // loop; the watch ends with that loop. With `recursive`, any change below the target counts.
  bool Watch(const FilePath& path, bool recursive, Callback callback);

 private:
  class Impl;

  std::shared_ptr<Impl> impl_;
};

}  // namespace base
