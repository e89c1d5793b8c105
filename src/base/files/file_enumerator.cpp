#include "base/files/file_enumerator.h"

#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>

#include <utility>

namespace base {
namespace {

// fnmatch knows more special characters than our patterns do.
std::string ToFnmatchPattern(const std::string& pattern) {
  if (pattern == "*.*") return {};
  std::string escaped;
  for (const char c : pattern) {
    if (c == '[' || c == '\\') escaped += '\\';
    escaped += c;
  }
  return escaped;
}

}  // namespace

struct FileEnumerator::Search {
  explicit Search(FilePath path)
      : folder(std::move(path)), stream(opendir(folder.value().c_str())) {}
  ~Search() {
    if (stream) closedir(stream);
  }

  const FilePath folder;
  DIR* const stream;
};

FileEnumerator::FileEnumerator(const FilePath& root, bool recursive, int file_type,
                               std::string pattern)
    : recursive_(recursive),
      file_type_(file_type),
      pattern_(ToFnmatchPattern(pattern)),
      pending_paths_{root} {}

FileEnumerator::~FileEnumerator() = default;

FilePath FileEnumerator::Next() {
  while (search_ || !pending_paths_.empty()) {
    if (!search_) {
      search_ = std::make_unique<Search>(std::move(pending_paths_.back()));
      pending_paths_.pop_back();
    }
    if (FilePath path = NextInFolder(); !path.empty()) return path;
    search_.reset();
    pattern_.clear();
  }
  info_ = {};
  return {};
}

FilePath FileEnumerator::NextInFolder() {
  if (!search_->stream) return {};
  while (const dirent* entry = readdir(search_->stream)) {
    const FilePath name(entry->d_name);
    if (ShouldSkip(name)) continue;
    if (!pattern_.empty() && fnmatch(pattern_.c_str(), entry->d_name, 0) != 0) continue;

    FilePath path = search_->folder.Append(name);
    struct stat status;
    if (lstat(path.value().c_str(), &status) != 0) continue;
    const bool is_link = S_ISLNK(status.st_mode);
    if (struct stat target; is_link && stat(path.value().c_str(), &target) == 0) status = target;
    info_ = {File::Info::FromStat(status)};
    info_.is_symbolic_link = is_link;

    if (recursive_ && info_.is_directory && !is_link &&
        name.value() != FilePath::kParentDirectory) {
      pending_paths_.push_back(path);
    }
    if (file_type_ & (info_.is_directory ? DIRECTORIES : FILES)) return path;
  }
  return {};
}

bool FileEnumerator::ShouldSkip(const FilePath& path) const {
  const std::string name = path.BaseName().value();
  return name == FilePath::kCurrentDirectory ||
         (name == FilePath::kParentDirectory && !(file_type_ & INCLUDE_DOT_DOT));
}

}  // namespace base
