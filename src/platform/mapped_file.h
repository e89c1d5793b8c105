#pragma once

#include <cstddef>
#include <string>

namespace platform {

// A writable, shared mapping of a file. It holds no descriptor.
class MappedFile {
 public:
  MappedFile() = default;
  ~MappedFile() { Unmap(); }
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;

  // Maps the first `size` bytes, creating the file or extending it with zeros. Sets errno on
  // failure.
  bool Map(const std::string& path, size_t size);
  void Unmap();

  bool IsMapped() const { return data_ != nullptr; }
  char* data() const { return data_; }
  size_t size() const { return size_; }

 private:
  char* data_ = nullptr;
  size_t size_ = 0;
};

}  // namespace platform
