#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "kiv/kstd/memory.h"

namespace kstd {
namespace detail {

template <typename T, typename Self>
concept text_other_than =
    std::is_convertible_v<const T&, std::string_view> && !std::is_same_v<T, Self>;

}  // namespace detail

// Text, usually UTF-8, always terminated by a NUL. 48 bytes.
//
// It is not meant for binary data: the library reads a text up to its first NUL, and a standard
// string that holds a NUL converts to the empty string.
class string {
 public:
  // Returns a zero-filled buffer of `bytes` bytes.
  using allocate_hook = char* (*)(uint64_t bytes);
  // Releases *buffer and stores null there. Nothing beyond *buffer may be read.
  using release_hook = void (*)(char** buffer);

  static constexpr uint64_t npos = ~uint64_t{0};

  string() { reserve(0); }

  // An empty string whose buffers come from the given hooks. A null hook means the process heap.
  string(allocate_hook allocate, release_hook release) : allocate_(allocate), release_(release) {
    reserve(0);
  }

  // A null pointer gives the empty string.
  string(const char* text) {
    if (text) *this += text;
  }
  string(const std::string& text) : string(std::string_view(text)) {}
  explicit string(std::string_view text) {
    if (!is_binary(text)) *this += text;
  }

  // A copy has the default hooks. A move takes the buffer together with its hooks.
  string(const string& other) { append(other.data_, other.length_); }
  string(string&& other) noexcept : allocate_(nullptr), release_(nullptr) { swap(other); }

  ~string() { dispose(data_); }

  // Copying into a string keeps its own hooks.
  string& operator=(const string& other) {
    if (this != &other) replace(other.view());
    return *this;
  }
  string& operator=(const char* text) { return replace(text ? text : ""); }
  string& operator=(const std::string& text) {
    return replace(is_binary(text) ? "" : text.c_str());
  }
  string& operator=(string&& other) noexcept {
    string(std::move(other)).swap(*this);
    return *this;
  }

  // Takes `text` up to its first NUL.
  string& assign(const std::string& text) { return replace(text.c_str()); }

  // Never null.
  const char* c_str() const noexcept { return data_ ? data_ : ""; }
  // Null while the string has no buffer, which an empty string may lack.
  const char* data() const noexcept { return data_; }
  std::string_view view() const noexcept { return {c_str(), length_}; }
  operator std::string_view() const noexcept { return view(); }

  bool empty() const noexcept { return length_ == 0; }
  uint64_t length() const noexcept { return length_; }
  uint64_t size() const noexcept { return length_; }
  uint64_t capacity() const noexcept { return capacity_; }
  uint64_t growth_step() const noexcept { return growthStep_; }
  char operator[](uint64_t index) const noexcept { return c_str()[index]; }

  // `count` characters from `position`, up to the first NUL among them; npos takes the rest. A
  // range that runs past the end gives the empty string.
  string substr(uint64_t position, uint64_t count = npos) const {
    if (position > length_ || (count != npos && count > length_ - position)) return {};
    const std::string_view piece = view().substr(position, count);
    return string(piece.substr(0, piece.find('\0')));
  }

  // Sets the capacity to exactly `capacity`, unless that is below the length.
  void reserve(uint64_t capacity) {
    if ((capacity == capacity_ && data_) || capacity < length_) return;
    if (capacity == npos) throw std::bad_alloc();
    char* buffer = (allocate_ ? allocate_ : default_allocate)(capacity + 1);
    if (!buffer) throw std::bad_alloc();
    if (length_ > 0) std::memcpy(buffer, data_, length_);
    buffer[length_] = '\0';
    capacity_ = capacity;
    std::swap(buffer, data_);
    dispose(buffer);
  }

  // New characters are NULs; characters that are cut off are wiped.
  void resize(uint64_t length) {
    if (length > capacity_) grow(length);
    if (length < length_) std::memset(data_ + length, 0, length_ - length);
    length_ = length;
  }

  void clear() { resize(0); }

  string& append(const char* text, uint64_t count) {
    if (!text || count == 0) return *this;
    const uint64_t needed = length_ + count;
    if (capacity_ <= needed || !data_) {
      const bool own_text = detail::points_into<char>(text, data_, length_);
      const auto offset = own_text ? text - data_ : 0;
      grow(needed);
      if (own_text) text = data_ + offset;
    }
    std::memcpy(data_ + length_, text, count);
    data_[needed] = '\0';
    length_ = needed;
    return *this;
  }
  string& operator+=(std::string_view text) { return append(text.data(), text.size()); }

  void swap(string& other) noexcept {
    std::swap(data_, other.data_);
    std::swap(length_, other.length_);
    std::swap(capacity_, other.capacity_);
    std::swap(growthStep_, other.growthStep_);
    std::swap(allocate_, other.allocate_);
    std::swap(release_, other.release_);
  }

  friend bool operator==(const string& a, const string& b) noexcept { return a.view() == b.view(); }

  template <detail::text_other_than<string> Text>
  friend bool operator==(const string& a, const Text& b) noexcept {
    return a.view() == std::string_view(b);
  }

 private:
  static char* default_allocate(uint64_t bytes) {
    return static_cast<char*>(detail::allocate_zeroed(bytes, 1));
  }
  static void default_release(char** buffer) noexcept {
    std::free(std::exchange(*buffer, nullptr));
  }
  static bool is_binary(std::string_view text) { return text.find('\0') != text.npos; }

  void dispose(char*& buffer) noexcept {
    if (buffer) (release_ ? release_ : default_release)(&buffer);
  }

  void grow(uint64_t needed) {
    reserve(detail::grown_capacity(capacity_, growthStep_, needed));
    ++growthStep_;
  }

  string& replace(std::string_view text) {
    if (detail::points_into<char>(text.data(), data_, length_)) {
      std::memmove(data_, text.data(), text.size());
      resize(text.size());
      return *this;
    }
    clear();
    return *this += text;
  }

  char* data_ = nullptr;  // capacity_ + 1 bytes, zero from length_ on.
  uint64_t length_ = 0;
  uint64_t capacity_ = 0;
  uint64_t growthStep_ = detail::kInitialGrowthStep;
  allocate_hook allocate_ = default_allocate;
  release_hook release_ = default_release;
};

// The text up to its first NUL.
inline std::string toStdString(const string& text) { return text.empty() ? "" : text.c_str(); }

}  // namespace kstd
