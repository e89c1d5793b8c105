#pragma once

#include <cstddef>
#include <string>

namespace base {

// Bytes that are shared through std::shared_ptr.
class RefCountedMemory {
 public:
  virtual ~RefCountedMemory() = default;

  // Null when there are none.
  virtual const char* front() const = 0;
  virtual size_t size() const = 0;
};

class RefCountedString final : public RefCountedMemory {
 public:
  const char* front() const override { return data_.empty() ? nullptr : data_.data(); }
  size_t size() const override { return data_.size(); }

  std::string& data() { return data_; }
  const std::string& data() const { return data_; }

 private:
  std::string data_;
};

}  // namespace base
