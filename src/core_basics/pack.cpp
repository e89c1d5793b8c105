#include "core_basics/pack.h"

#include <ostream>

#include "extension/exception.h"

namespace kbase {
namespace {

constexpr uint8_t kContinuationBit = 0x80;
constexpr uint8_t kGroupMask = 0x7F;
constexpr unsigned kGroupBits = 7;
constexpr size_t kMaxVarstrSize = 0x7FFFFFFF;
constexpr char kNoByteLeft[] = "pop_uint8: not enough data";

}  // namespace

void internal::ThrowPackError(const char* text, int code) { throw KException(text, code); }

Varint::Varint(uint32_t value) {
  for (; value > kGroupMask; value >>= kGroupBits) {
    bytes_[size_++] = static_cast<char>(value | kContinuationBit);
  }
  bytes_[size_++] = static_cast<char>(value);
}

VarintPrefix VarintPrefix::Read(std::string_view bytes) {
  VarintPrefix prefix;
  for (const char byte : bytes.substr(0, kMaxVarintBytes)) {
    prefix.value |= static_cast<uint32_t>(byte & kGroupMask) << (kGroupBits * prefix.size++);
    if (!(byte & kContinuationBit)) {
      prefix.status = Status::kComplete;
      return prefix;
    }
  }
  if (prefix.size == kMaxVarintBytes) prefix.status = Status::kTooLong;
  return prefix;
}

Pack& Pack::push(const void* bytes, size_t size) {
  buffer_.append(bytes, size);
  return *this;
}

Pack& Pack::push_varint(uint32_t value) { return push(Varint(value).bytes()); }

Pack& Pack::push_varstr(const void* bytes, size_t size) {
  if (size > kMaxVarstrSize) internal::ThrowPackError("push_varstr: varstr too big");
  const Varint length(static_cast<uint32_t>(size));
  // Room for both first, so that a failure leaves no length without its bytes.
  if (!buffer_.increase_capacity(length.bytes().size() + size)) {
    internal::ThrowPackError("append buffer overflow");
  }
  return push(length.bytes()).push(bytes, size);
}

Pack& Pack::PushInteger(uint64_t value, size_t width) {
  char bytes[sizeof value];
  for (size_t i = 0; i < width; ++i) {
    bytes[byte_swap_ ? width - 1 - i : i] = static_cast<char>(value >> (8 * i));
  }
  return push(bytes, width);
}

uint8_t Unpack::pop_uint8() const { return static_cast<uint8_t>(*Take(1, kNoByteLeft)); }

uint16_t Unpack::pop_uint16() const {
  return static_cast<uint16_t>(PopInteger(sizeof(uint16_t), "pop_uint16: not enough data"));
}

uint32_t Unpack::pop_uint32() const {
  return static_cast<uint32_t>(PopInteger(sizeof(uint32_t), "pop_uint32: not enough data"));
}

uint64_t Unpack::pop_uint64() const {
  return PopInteger(sizeof(uint64_t), "pop_uint64: not enough data");
}

uint32_t Unpack::pop_varint() const {
  const VarintPrefix prefix = VarintPrefix::Read(rest_);
  rest_.remove_prefix(prefix.size);
  if (prefix.status == VarintPrefix::Status::kIncomplete) internal::ThrowPackError(kNoByteLeft);
  if (prefix.status == VarintPrefix::Status::kTooLong) {
    internal::ThrowPackError("Variable length quantity is too long", kPackErrorVarintTooLong);
  }
  return prefix.value;
}

const char* Unpack::pop_fetch_ptr(size_t size) const {
  return Take(size, "pop_fetch_ptr: not enough data");
}

std::string_view Unpack::pop_varstr_view() const {
  const size_t size = pop_varint();
  return {pop_fetch_ptr(size), size};
}

const char* Unpack::Take(size_t size, const char* failure) const {
  if (size > rest_.size()) internal::ThrowPackError(failure);
  const char* bytes = rest_.data();
  rest_.remove_prefix(size);
  return bytes;
}

uint64_t Unpack::PopInteger(size_t width, const char* failure) const {
  const char* bytes = Take(width, failure);
  uint64_t value = 0;
  for (size_t i = 0; i < width; ++i) {
    value |= uint64_t{static_cast<uint8_t>(bytes[byte_swap_ ? width - 1 - i : i])} << (8 * i);
  }
  return value;
}

std::ostream& Marshallable::trace(std::ostream& out) const {
  return out << "trace Marshallable [ not immplement ]";
}

std::string MarshalToString(const Marshallable& record) {
  PackBuffer buffer;
  Pack pack(buffer);
  record.marshal(pack);
  return std::string(pack.bytes());
}

}  // namespace kbase
