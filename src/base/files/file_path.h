#pragma once

#include <compare>
#include <string>
#include <string_view>
#include <vector>

namespace base {

// A path as the kernel takes it: bytes, which need not be UTF-8, with "/" between the names. Every
// operation is string work that neither touches the file system nor resolves "." and "..". A root
// of exactly two slashes is kept as it is.
class FilePath {
 public:
  using StringType = std::string;

  static constexpr char kSeparator = '/';
  static constexpr char kCurrentDirectory[] = ".";
  static constexpr char kParentDirectory[] = "..";

  FilePath() = default;
  // The text is cut at its first NUL.
  explicit FilePath(std::string_view path);

  // The bytes pass unchanged in both directions.
  static FilePath FromUTF8Unsafe(std::string_view path) { return FilePath(path); }
  std::string AsUTF8Unsafe() const { return path_; }

  const std::string& value() const { return path_; }
  bool empty() const { return path_.empty(); }

  auto operator<=>(const FilePath&) const = default;

  // The component is expected to be relative; nothing checks that.
  [[nodiscard]] FilePath Append(std::string_view component) const;
  [[nodiscard]] FilePath Append(const FilePath& component) const { return Append(component.path_); }
  [[nodiscard]] FilePath AppendASCII(std::string_view component) const { return Append(component); }

  // True when `child` lies below this path. What lies between is then appended to `path`, if given.
  bool AppendRelativePath(const FilePath& child, FilePath* path) const;

  // "." for a path without a folder. The root is its own folder and its own name.
  [[nodiscard]] FilePath DirName() const;
  [[nodiscard]] FilePath BaseName() const;

  // The root, if any, and then the names from the top down.
  void GetComponents(std::vector<std::string>* components) const;

  // Whether a name holds ".." and otherwise only dots and white space. To be safe with paths from
  // other systems, a backslash ends a name here too.
  bool ReferencesParent() const;

  bool IsAbsolute() const { return path_.starts_with(kSeparator); }
  bool EndsWithSeparator() const { return path_.ends_with(kSeparator); }
  [[nodiscard]] FilePath AsEndingWithSeparator() const;
  [[nodiscard]] FilePath StripTrailingSeparators() const;

  // Turns every slash and every backslash into the separator.
  [[nodiscard]] FilePath NormalizePathSeparators() const {
    return NormalizePathSeparatorsTo(kSeparator);
  }
  [[nodiscard]] FilePath NormalizePathSeparatorsTo(char separator) const;

 private:
  std::string path_;
};

}  // namespace base
