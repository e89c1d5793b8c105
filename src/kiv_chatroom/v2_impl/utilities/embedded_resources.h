#pragma once

#include <span>
#include <string>
#include <string_view>

namespace v2 {

// The root certificates, in PEM form, that the build machine trusted.
inline constexpr char kCaBundleResource[] = "resources/cacert.pem";

// Bytes in the library's read-only data.
struct EmbeddedFile {
  const char* begin;
  const char* end;

  std::string_view contents() const { return {begin, end}; }
};

// A handle to the files that the library carries inside itself. Any thread.
class EmbeddedFilesystem {
 public:
  struct Entry {
    std::string_view path;
    std::string_view contents;
  };

  explicit EmbeddedFilesystem(std::span<const Entry> files) : files_(files) {}

  // Throws std::system_error (no_such_file_or_directory), whose what() is `path` exactly, unless
  // the path names a file.
  EmbeddedFile open(const std::string& path) const;

 private:
  std::span<const Entry> files_;
};

EmbeddedFilesystem GetEmbeddedResources();

// Removes leading, trailing and repeated slashes.
std::string NormalizeResourcePath(std::string_view path);

}  // namespace v2
