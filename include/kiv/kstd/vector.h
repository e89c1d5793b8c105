#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <type_traits>
#include <utility>

#include "kiv/kstd/memory.h"

namespace kstd {

// A list. 48 bytes.
//
// Unlike a standard vector it constructs its whole capacity, so T must be default-constructible
// and spare capacity is not free: reserve() the exact count before filling it with push_back().
template <typename T>
class vector {
 public:
  using value_type = T;
  using iterator = T*;
  using const_iterator = const T*;
  // Returns an array of `count` constructed elements.
  using allocate_hook = T* (*)(uint64_t count);
  // Destroys and releases *array and stores null there. Nothing beyond *array may be read.
  using release_hook = void (*)(T** array);

  vector() noexcept = default;

  // An empty vector whose arrays come from the given hooks. A null hook means the default.
  vector(allocate_hook allocate, release_hook release) noexcept
      : allocate_(allocate), release_(release) {}

  vector(std::initializer_list<T> items) : vector() { fill_exactly(items.begin(), items.size()); }

  // A copy of plain values takes the source's hooks; any other copy has the default hooks.
  vector(const vector& other) : vector() {
    if constexpr (kPlain) {
      allocate_ = other.allocate_;
      release_ = other.release_;
    }
    fill_exactly(other.data_, other.size_);
  }
  vector(vector&& other) noexcept { swap(other); }

  ~vector() { dispose(data_); }

  // Copying into a vector keeps its own hooks. A move takes the array together with its hooks.
  vector& operator=(const vector& other) {
    if (this != &other) {
      clear();
      append(other.data_, other.size_);
    }
    return *this;
  }
  vector& operator=(vector&& other) noexcept {
    vector(std::move(other)).swap(*this);
    return *this;
  }

  bool empty() const noexcept { return size_ == 0; }
  uint64_t size() const noexcept { return size_; }
  uint64_t capacity() const noexcept { return capacity_; }
  uint64_t growth_step() const noexcept { return growthStep_; }

  T* data() noexcept { return data_; }
  const T* data() const noexcept { return data_; }
  T* begin() noexcept { return data_; }
  const T* begin() const noexcept { return data_; }
  T* end() noexcept { return data_ + size_; }
  const T* end() const noexcept { return data_ + size_; }
  T& operator[](uint64_t index) noexcept { return data_[index]; }
  const T& operator[](uint64_t index) const noexcept { return data_[index]; }
  T& front() noexcept { return data_[0]; }
  const T& front() const noexcept { return data_[0]; }
  T& back() noexcept { return data_[size_ - 1]; }
  const T& back() const noexcept { return data_[size_ - 1]; }

  // Sets the capacity to exactly `capacity`, unless that is below the size.
  void reserve(uint64_t capacity) {
    if (capacity == capacity_ || capacity < size_) return;
    vector larger(allocate_, release_);
    if (capacity > 0) {
      larger.data_ = (allocate_ ? allocate_ : default_allocate)(capacity);
      if (!larger.data_) throw std::bad_alloc();
      std::move(begin(), end(), larger.data_);
    }
    std::swap(data_, larger.data_);
    capacity_ = capacity;
  }

  // Elements that are cut off are reset, not destroyed: they belong to the array until its release.
  void resize(uint64_t size) {
    if (size > capacity_) grow(size);
    for (uint64_t i = size; i < size_; ++i) data_[i] = T();
    size_ = size;
  }

  void clear() { resize(0); }

  void push_back(T item) {
    resize(size_ + 1);
    back() = std::move(item);
  }

  void append(const T* first, uint64_t count) {
    if (!first || count == 0) return;
    if (capacity_ <= size_ + count) {
      const bool own_items = detail::points_into<T>(first, data_, size_);
      const auto offset = own_items ? first - data_ : 0;
      grow(size_ + count);
      if (own_items) first = data_ + offset;
    }
    for (; count > 0; --count, ++size_) data_[size_] = *first++;
  }

  // Hands the present array, and all later ones, to another hook.
  void set_release_hook(release_hook release) noexcept { release_ = release; }

  void swap(vector& other) noexcept {
    std::swap(data_, other.data_);
    std::swap(allocate_, other.allocate_);
    std::swap(release_, other.release_);
    std::swap(size_, other.size_);
    std::swap(capacity_, other.capacity_);
    std::swap(growthStep_, other.growthStep_);
  }

  friend bool operator==(const vector& a, const vector& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
  }

 private:
  // Plain values live in a zero-filled block. Elements with a destructor are preceded by their
  // count, which is all that the release hook has to go by.
  static constexpr bool kPlain = std::is_trivially_destructible_v<T>;

  static T* default_allocate(uint64_t count) {
    if constexpr (kPlain) {
      return static_cast<T*>(detail::allocate_zeroed(count, sizeof(T)));
    } else {
      static_assert(alignof(T) <= sizeof(uint64_t), "elements follow an eight-byte count");
      auto* cookie =
          static_cast<uint64_t*>(detail::allocate_zeroed(count, sizeof(T), sizeof(uint64_t)));
      *cookie = count;
      T* array = reinterpret_cast<T*>(cookie + 1);
      try {
        std::uninitialized_value_construct_n(array, count);
      } catch (...) {
        std::free(cookie);
        throw;
      }
      return array;
    }
  }

  static void default_release(T** array) noexcept {
    T* first = std::exchange(*array, nullptr);
    if constexpr (kPlain) {
      std::free(first);
    } else {
      uint64_t* cookie = reinterpret_cast<uint64_t*>(first) - 1;
      for (uint64_t i = *cookie; i > 0; --i) first[i - 1].~T();
      std::free(cookie);
    }
  }

  void dispose(T*& array) noexcept {
    if (array) (release_ ? release_ : default_release)(&array);
  }

  void grow(uint64_t needed) {
    reserve(detail::grown_capacity(capacity_, growthStep_, needed));
    ++growthStep_;
  }

  void fill_exactly(const T* first, uint64_t count) {
    reserve(count);
    for (; size_ < count; ++size_) data_[size_] = first[size_];
  }

  T* data_ = nullptr;
  allocate_hook allocate_ = default_allocate;
  release_hook release_ = default_release;
  uint64_t size_ = 0;
  uint64_t capacity_ = 0;
  uint64_t growthStep_ = detail::kInitialGrowthStep;
};

}  // namespace kstd
