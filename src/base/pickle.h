#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "base/strings/string_piece.h"

namespace base {

// A buffer to which values are appended, to be read back in the same order by a PickleIterator.
// The block is a 32-bit payload size and then the values, in the machine's byte order, each padded
// with zeros to a multiple of four bytes. It never leaves the process. One thread at a time.
class Pickle {
 public:
  Pickle();
  // A read-only view of a block that must outlive it. A block that is shorter than its header says
  // reads as empty.
  Pickle(const char* block, size_t block_size);
  Pickle(const Pickle&) = delete;
  Pickle& operator=(const Pickle&) = delete;

  void WriteInt(int value) { Append(&value, sizeof value); }
  // Also for the bits of doubles and addresses.
  void WriteInt64(int64_t value) { Append(&value, sizeof value); }
  // The length is not stored: the reader must know it.
  bool WriteBytes(const void* data, int length);
  bool WriteString(StringPiece text);

  // The header and the payload.
  const char* data() const { return block_; }
  size_t size() const { return block_ ? kHeaderSize + write_offset_ : 0; }

  // 0 for a read-only pickle.
  size_t GetTotalAllocatedSize() const;

 private:
  friend class PickleIterator;

  struct Free {
    void operator()(char* block) const { std::free(block); }
  };

  static constexpr size_t kHeaderSize = sizeof(uint32_t);
  static constexpr size_t kCapacityReadOnly = SIZE_MAX;

  void Append(const void* data, size_t length);
  void Resize(size_t capacity);
  void SetPayloadSize(size_t size);

  std::unique_ptr<char, Free> owned_block_;
  const char* block_ = nullptr;
  size_t capacity_after_header_ = 0;
  size_t write_offset_ = 0;
};

// Reads the payload that a pickle had when the iterator was made; the pickle must not grow
// meanwhile. A read that fails leaves its output alone, and every later read fails too.
class PickleIterator {
 public:
  explicit PickleIterator(const Pickle& pickle);

  [[nodiscard]] bool ReadBool(bool* value);
  [[nodiscard]] bool ReadInt(int* value) { return ReadInto(value, sizeof *value); }
  [[nodiscard]] bool ReadInt64(int64_t* value) { return ReadInto(value, sizeof *value); }
  // `*data` points into the pickle.
  [[nodiscard]] bool ReadBytes(const char** data, int length);
  [[nodiscard]] bool ReadString(std::string* text);

 private:
  bool ReadInto(void* value, int size);

  const char* payload_;  // Null once a read has failed.
  size_t read_index_ = 0;
  size_t end_index_;
};

}  // namespace base
