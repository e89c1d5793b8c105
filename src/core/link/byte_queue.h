#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace base::core {

// Bytes that wait to be parsed or written. Taking from the front only moves an offset.
class ByteQueue {
 public:
  // Valid until the next change.
  std::string_view bytes() const { return std::string_view(buffer_).substr(offset_); }
  size_t size() const { return buffer_.size() - offset_; }
  bool empty() const { return size() == 0; }

  void Append(std::string_view bytes) {
    // Shifting waits until it moves no more than was taken, which keeps its total cost linear.
    if (offset_ >= size()) {
      buffer_.erase(0, offset_);
      offset_ = 0;
    }
    buffer_.append(bytes);
  }

  void Consume(size_t count) {
    offset_ += count;
    if (empty()) Clear();
  }

  void Clear() {
    // One large packet must not leave its memory with a link that then idles for hours.
    if (buffer_.capacity() > kKeptCapacity) std::string().swap(buffer_);
    buffer_.clear();
    offset_ = 0;
  }

 private:
  static constexpr size_t kKeptCapacity = 128 * 1024;

  std::string buffer_;
  size_t offset_ = 0;
};

}  // namespace base::core
