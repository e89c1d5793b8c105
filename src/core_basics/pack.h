// The binary form of everything on the link and in stored records: little-endian integers,
// variable-length integers and length-prefixed byte strings. Every fault is a kbase::KException.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>

#include "core_basics/block_buffer.h"

namespace kbase {

// A variable-length integer holds seven bits a byte, lowest first, with the high bit set on all
// bytes but the last. Readers take at most four bytes.
inline constexpr size_t kMaxVarintBytes = 4;
inline constexpr uint32_t kMaxVarint = (1u << 28) - 1;

// The encoded form of a variable-length integer; five bytes for a value above kMaxVarint.
class Varint {
 public:
  explicit Varint(uint32_t value);
  std::string_view bytes() const { return {bytes_, size_}; }

 private:
  char bytes_[kMaxVarintBytes + 1] = {};
  size_t size_ = 0;
};

// The variable-length integer at the head of a byte stream that may not hold all of it yet.
struct VarintPrefix {
  enum class Status { kComplete, kIncomplete, kTooLong };

  static VarintPrefix Read(std::string_view bytes);

  Status status = Status::kIncomplete;
  uint32_t value = 0;  // Of the bytes looked at.
  size_t size = 0;     // How many bytes were looked at.
};

// Appends to a buffer that it does not own. A push that fails appends nothing.
class Pack {
 public:
  explicit Pack(PackBuffer& buffer) : buffer_(buffer) {}
  virtual ~Pack() = default;

  Pack& push_uint8(uint8_t value) { return push(&value, 1); }
  Pack& push_uint16(uint16_t value) { return PushInteger(value, sizeof value); }
  Pack& push_uint32(uint32_t value) { return PushInteger(value, sizeof value); }
  Pack& push_uint64(uint64_t value) { return PushInteger(value, sizeof value); }
  Pack& push_varint(uint32_t value);
  Pack& push_varstr(const void* bytes, size_t size);
  Pack& push_varstr(std::string_view bytes) { return push_varstr(bytes.data(), bytes.size()); }
  Pack& push(const void* bytes, size_t size);
  Pack& push(std::string_view bytes) { return push(bytes.data(), bytes.size()); }

  // The buffer's bytes from the start offset on; valid until the next push.
  const char* data() const { return buffer_.data() + offset_; }
  size_t size() const { return buffer_.size() - offset_; }
  std::string_view bytes() const { return {data(), size()}; }

  // With the flag set, fixed-width integers are written big-endian.
  void set_byte_swap(bool swap) { byte_swap_ = swap; }

 protected:
  PackBuffer& buffer_;
  size_t offset_ = 0;

 private:
  Pack& PushInteger(uint64_t value, size_t width);

  bool byte_swap_ = false;
};

// Reads bytes that it does not own. Reading consumes even a const reader; a copy goes on by itself
// from where its source stood.
class Unpack {
 public:
  Unpack() = default;
  Unpack(const void* bytes, size_t size) : rest_(static_cast<const char*>(bytes), size) {}
  explicit Unpack(std::string_view bytes) : rest_(bytes) {}
  Unpack(const Unpack&) = default;
  Unpack& operator=(const Unpack&) = default;
  virtual ~Unpack() = default;

  uint8_t pop_uint8() const;
  uint16_t pop_uint16() const;
  uint32_t pop_uint32() const;
  uint64_t pop_uint64() const;
  uint32_t pop_varint() const;
  // The next `size` bytes, in place.
  const char* pop_fetch_ptr(size_t size) const;
  std::string pop_varstr() const { return std::string(pop_varstr_view()); }
  std::string_view pop_varstr_view() const;

  // What has not been read yet.
  const char* data() const { return rest_.data(); }
  size_t size() const { return rest_.size(); }
  bool empty() const { return rest_.empty(); }
  std::string_view bytes() const { return rest_; }

  // With the flag set, fixed-width integers are read big-endian.
  void set_byte_swap(bool swap) { byte_swap_ = swap; }

 private:
  const char* Take(size_t size, const char* failure) const;
  uint64_t PopInteger(size_t width, const char* failure) const;

  mutable std::string_view rest_{""};
  bool byte_swap_ = false;
};

// A record that writes and reads its own wire form.
class Marshallable {
 public:
  virtual void marshal(Pack& pack) const = 0;
  virtual void unmarshal(const Unpack& unpack) = 0;
  virtual ~Marshallable() = default;
  virtual std::ostream& trace(std::ostream& out) const;

 protected:
  Marshallable() = default;
  Marshallable(const Marshallable&) = default;
  Marshallable& operator=(const Marshallable&) = default;
};

// The empty body.
class Voidmable : public Marshallable {
 public:
  void marshal(Pack&) const override {}
  void unmarshal(const Unpack&) override {}
};

// A body that is packed already. The bytes are not copied and must outlive the record.
class Rawmable : public Marshallable {
 public:
  Rawmable(const void* bytes, size_t size) : bytes_(static_cast<const char*>(bytes), size) {}
  explicit Rawmable(std::string_view bytes) : bytes_(bytes) {}

  void marshal(Pack& pack) const override { pack.push(bytes_); }
  void unmarshal(const Unpack&) override {}

 private:
  std::string_view bytes_;
};

// The record's wire form.
std::string MarshalToString(const Marshallable& record);

}  // namespace kbase
