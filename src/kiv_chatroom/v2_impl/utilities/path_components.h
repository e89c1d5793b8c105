#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace v2 {

// Checks and tidies the application's data path, without looking at the file system. It accepts
// only names that are portable, and takes a backslash for a separator.
class PathComponents {
 public:
  enum Kind : int32_t { kInvalid = 1, kAbsolute = 2, kRelative = 3 };

  explicit PathComponents(std::string path) : path_(std::move(path)) {}

  // Splits the path and resolves "." and "..", which may not climb above the path's start.
  Kind normalize();

  // After normalize(): every component followed by "/", behind a "/" if the path is absolute.
  // Empty for an invalid path.
  std::string toString() const;

 private:
  bool add(std::string component);

  std::string path_;
  bool absolute_ = false;
  std::vector<std::string> components_;
};

}  // namespace v2
