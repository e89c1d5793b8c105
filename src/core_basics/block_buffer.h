#pragma once

#include <cstddef>
#include <cstdlib>
#include <cstring>

namespace kbase {

// The codes of the KException that packing and unpacking throw.
inline constexpr int kPackErrorVarintTooLong = 1;
inline constexpr int kPackErrorShortage = 5005;

namespace internal {
[[noreturn]] void ThrowPackError(const char* text, int code = kPackErrorShortage);
}

// Takes storage from the C heap in whole blocks.
template <size_t BlockSize>
struct default_block_allocator_malloc_free {
  static constexpr size_t kBlockSize = BlockSize;

  // Keeps the content. Null, with `storage` untouched, when the heap has run out.
  static char* reallocate(char* storage, size_t blocks) {
    return static_cast<char*>(std::realloc(storage, blocks * kBlockSize));
  }
  static void release(char* storage) { std::free(storage); }
};

// A byte buffer that grows by whole blocks, up to `MaxBlocks` of them. A growth that fails leaves
// it as it was. One thread at a time.
template <typename Allocator, size_t MaxBlocks>
class BlockBuffer {
 public:
  BlockBuffer() = default;
  BlockBuffer(const BlockBuffer&) = delete;
  BlockBuffer& operator=(const BlockBuffer&) = delete;
  ~BlockBuffer() { Allocator::release(storage_); }

  // Never null.
  char* data() { return storage_ ? storage_ : &nothing_; }
  const char* data() const { return storage_ ? storage_ : &nothing_; }
  size_t size() const { return size_; }
  size_t capacity() const { return blocks_ * Allocator::kBlockSize; }

  // Makes room for `count` bytes behind those in use.
  bool increase_capacity(size_t count) {
    if (count <= capacity() - size_) return true;
    if (count > MaxBlocks * Allocator::kBlockSize - size_) return false;
    const size_t blocks = (size_ + count + Allocator::kBlockSize - 1) / Allocator::kBlockSize;
    char* storage = Allocator::reallocate(storage_, blocks);
    if (!storage) return false;
    storage_ = storage;
    blocks_ = blocks;
    return true;
  }

  void append(const void* bytes, size_t count) {
    Write(size_, bytes, count, "append buffer overflow");
  }

  // Overwrites from `position`; what reaches past the end is appended.
  void replace(size_t position, const void* bytes, size_t count) {
    Write(position < size_ ? position : size_, bytes, count, "replace buffer overflow");
  }

  // New bytes are zero. Shrinking keeps the storage.
  void resize(size_t size) {
    if (size > size_) {
      Grow(size - size_, "resize buffer overflow");
      std::memset(data() + size_, 0, size - size_);
    }
    size_ = size;
  }

  // Afterwards the capacity is at least `size`.
  void reserve(size_t size) {
    if (size > capacity()) Grow(size - size_, "reserve buffer overflow");
  }

 private:
  void Grow(size_t count, const char* failure) {
    if (!increase_capacity(count)) internal::ThrowPackError(failure);
  }

  void Write(size_t position, const void* bytes, size_t count, const char* failure) {
    if (count == 0) return;
    const size_t overwritten = size_ - position;
    if (count > overwritten) {
      Grow(count - overwritten, failure);
      size_ = position + count;
    }
    std::memcpy(storage_ + position, bytes, count);
  }

  char* storage_ = nullptr;
  size_t size_ = 0;
  size_t blocks_ = 0;
  char nothing_ = 0;
};

// The buffer under every Pack: at most 2 GiB.
using PackBuffer = BlockBuffer<default_block_allocator_malloc_free<32768>, 65536>;

}  // namespace kbase
