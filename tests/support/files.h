#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace kiv_test {

// A fresh folder that is removed, with all that it holds, when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  // Absolute, without a final slash.
  const std::string& path() const { return path_; }
  std::string operator/(std::string_view name) const { return path_ + "/" + std::string(name); }

 private:
  std::string path_;
};

// The file's bytes; empty when it cannot be read.
std::string ReadFile(const std::string& path);

// Writes the file, making its folders first.
void WriteFile(const std::string& path, std::string_view content);

bool Exists(const std::string& path);

// The paths of the regular files in and below `folder`, sorted.
std::vector<std::string> ListFiles(const std::string& folder);

// Bytes that do not compress; the same for the same seed.
std::string RandomBytes(size_t size, unsigned seed = 1);

}  // namespace kiv_test
