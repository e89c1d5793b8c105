#pragma once

#include <memory>
#include <string>
#include <vector>

#include "base/files/file.h"
#include "base/files/file_path.h"

namespace base {

// Walks a folder, in no particular order within it. A link counts as what it points to, but is
// never descended into. A folder that cannot be read yields nothing. Used on one thread.
//
//   FileEnumerator walk(folder, /*recursive=*/false, FileEnumerator::FILES, "*.log");
//   for (FilePath path = walk.Next(); !path.empty(); path = walk.Next()) ...
class FileEnumerator {
 public:
  enum FileType { FILES = 1, DIRECTORIES = 2, INCLUDE_DOT_DOT = 4 };

  struct FileInfo : File::Info {
    bool IsDirectory() const { return is_directory; }
  };

  // The pattern knows "*" and "?", and filters only the entries of `root` itself. An empty one and
  // "*.*" match every name.
  FileEnumerator(const FilePath& root, bool recursive, int file_type, std::string pattern = {});
  ~FileEnumerator();

  // The next entry's full path; empty from the end of the walk on.
  FilePath Next();

  // Of the entry that Next returned last.
  FileInfo GetInfo() const { return info_; }

 private:
  struct Search;

  bool ShouldSkip(const FilePath& path) const;
  FilePath NextInFolder();

  const bool recursive_;
  const int file_type_;
  std::string pattern_;
  std::vector<FilePath> pending_paths_;
  std::unique_ptr<Search> search_;
  FileInfo info_;
};

}  // namespace base
