/*
 * Appends padded values to a growing heap block and reads them back with bounds checks. Writes
 * meet in Append, which enlarges the block when needed, copies the bytes and updates the size in
 * the header, so the block is complete after each write. Reads meet in PickleIterator::ReadBytes,
 * the one place that checks lengths and moves the position.
 */
#include "base/pickle.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "base/bits.h"
#include "base/logging.h"

namespace base {
namespace {

constexpr size_t kValueAlignment = 4;
constexpr size_t kCapacityUnit = 64;
constexpr size_t kPageSize = 4096;

// Large blocks stay just under a whole number of pages, the header included.
size_t GrownCapacity(size_t capacity) {
  // From 64 this gives 128. From 4096 it gives 8192 - 64 = 8128, which with the four-byte header
  // makes an allocation of 8132 bytes.
  const size_t doubled = capacity * 2;
  return doubled > kPageSize ? AlignUp(doubled, kPageSize) - kCapacityUnit : doubled;
}

}  // namespace

Pickle::Pickle() {
  Resize(kCapacityUnit);
  SetPayloadSize(0);
}

// On either early return `block_` stays null, so the size is 0 and reads fail. The length test
// must come first, or the subtraction in the second test could wrap. Bytes beyond the stated
// payload are ignored.
Pickle::Pickle(const char* block, size_t block_size) : capacity_after_header_(kCapacityReadOnly) {
  if (block_size < kHeaderSize) return;
  uint32_t payload_size = 0;
  std::memcpy(&payload_size, block, kHeaderSize);
  if (payload_size > block_size - kHeaderSize) return;
  block_ = block;
  write_offset_ = payload_size;
}

bool Pickle::WriteBytes(const void* data, int length) {
  CHECK_GE(length, 0);
  Append(data, length);
  return true;
}

bool Pickle::WriteString(StringPiece text) {
  CHECK_LE(text.size(), size_t{INT_MAX});
  WriteInt(static_cast<int>(text.size()));
  Append(text.data(), text.size());
  return true;
}

size_t Pickle::GetTotalAllocatedSize() const {
  return capacity_after_header_ == kCapacityReadOnly ? 0 : kHeaderSize + capacity_after_header_;
}

void Pickle::Append(const void* data, size_t length) {
  // A read-only pickle borrows its block and has no `owned_block_` to write to.
  CHECK(capacity_after_header_ != kCapacityReadOnly);
  const size_t padded = AlignUp(length, kValueAlignment);
  // Each write adds a multiple of four, so the offset stays aligned: a string of 5 bytes takes 4
  // for its length and 8 for its text.
  const size_t needed = write_offset_ + padded;
  if (needed > capacity_after_header_) {
    Resize(std::max(GrownCapacity(capacity_after_header_), needed));
  }
  char* const slot = owned_block_.get() + kHeaderSize + write_offset_;
  std::fill(std::copy_n(static_cast<const char*>(data), length, slot), slot + padded, '\0');
  SetPayloadSize(needed);
}

void Pickle::Resize(size_t capacity) {
  // The capacity is set first because GetTotalAllocatedSize derives the new size from it. The old
  // block is released, not freed, since realloc takes it over.
  capacity_after_header_ = AlignUp(capacity, kCapacityUnit);
  owned_block_.reset(
      static_cast<char*>(std::realloc(owned_block_.release(), GetTotalAllocatedSize())));
  CHECK(owned_block_);
  block_ = owned_block_.get();
}

void Pickle::SetPayloadSize(size_t size) {
  CHECK_LE(size, size_t{UINT32_MAX});
  write_offset_ = size;
  const auto header = static_cast<uint32_t>(size);
  std::memcpy(owned_block_.get(), &header, kHeaderSize);
}

PickleIterator::PickleIterator(const Pickle& pickle)
    : payload_(pickle.block_ ? pickle.block_ + Pickle::kHeaderSize : nullptr),
      end_index_(pickle.write_offset_) {}

bool PickleIterator::ReadBool(bool* value) {
  char byte = 0;
  if (!ReadInto(&byte, sizeof byte)) return false;
  *value = byte != 0;
  return true;
}

bool PickleIterator::ReadBytes(const char** data, int length) {
  // Nulling the payload is what makes a failure permanent.
  if (length < 0 || static_cast<size_t>(length) > end_index_ - read_index_) payload_ = nullptr;
  if (!payload_) return false;
  *data = payload_ + read_index_;
  // The last value of a viewed block may lack its padding. With a payload of 6, reading 5 bytes
  // would advance to 8; stopping at 6 keeps the remaining length from wrapping below zero.
  read_index_ = std::min(read_index_ + AlignUp(length, kValueAlignment), end_index_);
  return true;
}

bool PickleIterator::ReadString(std::string* text) {
  int length = 0;
  const char* bytes = nullptr;
  if (!ReadInt(&length) || !ReadBytes(&bytes, length)) return false;
  text->assign(bytes, length);
  return true;
}

bool PickleIterator::ReadInto(void* value, int size) {
  const char* bytes = nullptr;
  if (!ReadBytes(&bytes, size)) return false;
  std::memcpy(value, bytes, size);
  return true;
}

}  // namespace base
