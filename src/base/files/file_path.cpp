#include "base/files/file_path.h"

#include <algorithm>

#include "base/strings/string_split.h"

namespace base {
namespace {

constexpr char kSeparator = FilePath::kSeparator;
constexpr size_t kNone = std::string_view::npos;

std::string_view CutAtNul(std::string_view text) { return text.substr(0, text.find('\0')); }

// The root stays: two separators as they are, any other number as one.
std::string_view WithoutTrailingSeparators(std::string_view path) {
  const size_t last = path.find_last_not_of(kSeparator);
  if (last != kNone) return path.substr(0, last + 1);
  return path.size() == 2 ? path : path.substr(0, 1);
}

}  // namespace

FilePath::FilePath(std::string_view path) : path_(CutAtNul(path)) {}

FilePath FilePath::Append(std::string_view component) const {
  component = CutAtNul(component);
  if (path_ == kCurrentDirectory) return FilePath(component);
  FilePath result = StripTrailingSeparators();
  if (!component.empty()) {
    result = result.AsEndingWithSeparator();
    result.path_ += component;
  }
  return result;
}

bool FilePath::AppendRelativePath(const FilePath& child, FilePath* path) const {
  std::vector<std::string> above;
  std::vector<std::string> below;
  GetComponents(&above);
  child.GetComponents(&below);
  if (above.empty() || above.size() >= below.size() ||
      !std::equal(above.begin(), above.end(), below.begin())) {
    return false;
  }
  for (size_t i = above.size(); path && i < below.size(); ++i) *path = path->Append(below[i]);
  return true;
}

FilePath FilePath::DirName() const {
  const std::string_view path = WithoutTrailingSeparators(path_);
  const size_t last = path.rfind(kSeparator);
  if (last == kNone) return FilePath(kCurrentDirectory);
  return FilePath(WithoutTrailingSeparators(path.substr(0, last + 1)));
}

FilePath FilePath::BaseName() const {
  const std::string_view path = WithoutTrailingSeparators(path_);
  return FilePath(path.ends_with(kSeparator) ? path : path.substr(path.rfind(kSeparator) + 1));
}

void FilePath::GetComponents(std::vector<std::string>* components) const {
  if (!components) return;
  *components = SplitString(path_, "/", KEEP_WHITESPACE, SPLIT_WANT_NONEMPTY);
  if (IsAbsolute()) {
    const std::string_view root =
        std::string_view(path_).substr(0, path_.find_first_not_of(kSeparator));
    components->emplace(components->begin(), WithoutTrailingSeparators(root));
  } else if (!components->empty() && components->front() == kCurrentDirectory) {
    components->erase(components->begin());
  }
}

bool FilePath::ReferencesParent() const {
  const auto names = SplitStringT<std::string>(path_, "/\\", KEEP_WHITESPACE, SPLIT_WANT_NONEMPTY);
  return std::any_of(names.begin(), names.end(), [](std::string_view name) {
    return name.find_first_not_of(". \n\r\t") == kNone && name.find(kParentDirectory) != kNone;
  });
}

FilePath FilePath::AsEndingWithSeparator() const {
  return empty() || EndsWithSeparator() ? *this : FilePath(path_ + kSeparator);
}

FilePath FilePath::StripTrailingSeparators() const {
  return FilePath(WithoutTrailingSeparators(path_));
}

FilePath FilePath::NormalizePathSeparatorsTo(char separator) const {
  std::string path = path_;
  std::replace_if(
      path.begin(), path.end(), [](char c) { return c == '/' || c == '\\'; }, separator);
  return FilePath(path);
}

}  // namespace base
