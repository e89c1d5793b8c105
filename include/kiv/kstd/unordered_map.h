#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <new>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "kiv/kstd/hash.h"
#include "kiv/kstd/memory.h"
#include "kiv/kstd/pair.h"

namespace kstd {
namespace detail {

// Each slot of a table has a control byte: one of these marks, or the 7-bit tag of its key.
inline constexpr int8_t kEmpty = -128;
inline constexpr int8_t kDeleted = -2;
inline constexpr int8_t kSentinel = -1;
inline constexpr uint64_t kGroupWidth = 16;

// The control bytes of every table without slots. Never written.
inline constexpr int8_t kEmptyGroup[kGroupWidth] = {
    kSentinel, kEmpty, kEmpty, kEmpty, kEmpty, kEmpty, kEmpty, kEmpty,
    kEmpty,    kEmpty, kEmpty, kEmpty, kEmpty, kEmpty, kEmpty, kEmpty};

// One bit for each byte of the group that equals `value`.
inline uint32_t match_group(const int8_t* group, int8_t value) noexcept {
#if defined(__SSE2__)
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(group));
  return static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(value))));
#else
  uint32_t matches = 0;
  for (uint32_t i = 0; i < kGroupWidth; ++i) matches |= uint32_t{group[i] == value} << i;
  return matches;
#endif
}

// The groups in which a key may lie, in the order in which they are searched.
class probe {
 public:
  probe(uint64_t hash, uint64_t capacity) noexcept : mask_(capacity) {
    constexpr uint64_t kMultiplier = 0xde5fb9d2630458e9;
    const __uint128_t product = static_cast<__uint128_t>(hash) * kMultiplier;
    const uint64_t mixed = static_cast<uint64_t>(product >> 64) + static_cast<uint64_t>(product);
    tag_ = static_cast<int8_t>(mixed & 0x7f);
    position_ = (mixed >> 7) & mask_;
  }

  int8_t tag() const noexcept { return tag_; }
  uint64_t position() const noexcept { return position_; }
  uint64_t first_slot(uint32_t matches) const noexcept {
    return (position_ + static_cast<uint64_t>(std::countr_zero(matches))) & mask_;
  }
  void advance() noexcept {
    stride_ += kGroupWidth;
    position_ = (position_ + stride_) & mask_;
  }

 private:
  uint64_t mask_;
  uint64_t position_;
  uint64_t stride_ = 0;
  int8_t tag_;
};

}  // namespace detail

// A hash table with open addressing. 48 bytes. Entries cannot be erased one by one, and an
// insertion invalidates references and iterators.
template <typename Key, typename Value>
class unordered_map {
 public:
  using value_type = pair<Key, Value>;

  // Visits the entries in slot order.
  class const_iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = pair<Key, Value>;
    using difference_type = std::ptrdiff_t;
    using pointer = const value_type*;
    using reference = const value_type&;

    const_iterator() = default;
    reference operator*() const noexcept { return map_->slots_[index_]; }
    pointer operator->() const noexcept { return &**this; }
    const_iterator& operator++() noexcept { return *this = const_iterator(map_, index_ + 1); }
    const_iterator operator++(int) noexcept {
      return std::exchange(*this, const_iterator(map_, index_ + 1));
    }
    bool operator==(const const_iterator&) const = default;

   private:
    friend unordered_map;
    const_iterator(const unordered_map* map, uint64_t index) noexcept : map_(map), index_(index) {
      while (index_ < map_->capacity_ && !map_->is_full(index_)) ++index_;
    }

    const unordered_map* map_ = nullptr;
    uint64_t index_ = 0;
  };
  using iterator = const_iterator;

  unordered_map() noexcept = default;

  unordered_map(std::initializer_list<value_type> entries) : unordered_map() {
    for (const value_type& entry : entries) (*this)[entry.first] = entry.second;
  }

  unordered_map(const unordered_map& other) : unordered_map() {
    if (other.capacity_ > 0) resize(other.capacity_);
    for (const value_type& entry : other) insert_new(entry, hash<Key>()(entry.first));
  }
  unordered_map(unordered_map&& other) noexcept { swap(other); }

  ~unordered_map() {
    if (capacity_ == 0) return;
    for (const value_type& entry : *this) entry.~value_type();
    std::free(ctrl_);
  }

  unordered_map& operator=(unordered_map other) noexcept {
    swap(other);
    return *this;
  }

  bool empty() const noexcept { return size_ == 0; }
  uint64_t size() const noexcept { return size_; }
  uint64_t capacity() const noexcept { return capacity_; }
  const_iterator begin() const noexcept { return {this, 0}; }
  const_iterator end() const noexcept { return {this, capacity_}; }

  const_iterator find(const Key& key) const { return {this, find_slot(key, hash<Key>()(key))}; }
  bool contains(const Key& key) const { return find(key) != end(); }

  // The slot of `key`, and whether its entry, with a default value, had to be made.
  pair<uint64_t, bool> find_or_prepare_insert(const Key& key, uint64_t key_hash) {
    const uint64_t slot = find_slot(key, key_hash);
    if (slot != capacity_) return {slot, false};
    return {insert_new({key, Value()}, key_hash), true};
  }

  Value& operator[](const Key& key) {
    const uint64_t slot = find_or_prepare_insert(key, hash<Key>()(key)).first;
    return slots_[slot].second;
  }

  void clear() noexcept { unordered_map().swap(*this); }

  void swap(unordered_map& other) noexcept {
    std::swap(ctrl_, other.ctrl_);
    std::swap(slots_, other.slots_);
    std::swap(size_, other.size_);
    std::swap(capacity_, other.capacity_);
    std::swap(growthLeft_, other.growthLeft_);
  }

 private:
  bool is_full(uint64_t slot) const noexcept { return ctrl_[slot] >= 0; }

  // capacity_ when the key is absent.
  uint64_t find_slot(const Key& key, uint64_t key_hash) const {
    for (detail::probe probe(key_hash, capacity_);; probe.advance()) {
      const int8_t* group = ctrl_ + probe.position();
      for (uint32_t hits = detail::match_group(group, probe.tag()); hits; hits &= hits - 1) {
        const uint64_t slot = probe.first_slot(hits);
        if (equal_to<Key>()(slots_[slot].first, key)) return slot;
      }
      if (detail::match_group(group, detail::kEmpty)) return capacity_;
    }
  }

  uint64_t insert_new(value_type entry, uint64_t key_hash) {
    if (growthLeft_ == 0) resize(2 * capacity_ + 1);
    for (detail::probe probe(key_hash, capacity_);; probe.advance()) {
      const int8_t* group = ctrl_ + probe.position();
      const uint32_t unused =
          detail::match_group(group, detail::kEmpty) | detail::match_group(group, detail::kDeleted);
      if (!unused) continue;

      const uint64_t slot = probe.first_slot(unused);
      ::new (slots_ + slot) value_type(std::move(entry));
      if (ctrl_[slot] == detail::kEmpty) --growthLeft_;
      ++size_;
      ctrl_[slot] = probe.tag();
      // The first bytes are repeated after the sentinel, so that a group can start at any slot.
      if (slot < detail::kGroupWidth) ctrl_[capacity_ + 1 + slot] = probe.tag();
      return slot;
    }
  }

  void resize(uint64_t capacity) {
    static_assert(alignof(value_type) <= 8);
    const uint64_t control_bytes = (capacity + 1 + detail::kGroupWidth + 7) / 8 * 8;
    unordered_map larger;
    larger.ctrl_ =
        static_cast<int8_t*>(detail::allocate_zeroed(capacity, sizeof(value_type), control_bytes));
    larger.slots_ = reinterpret_cast<value_type*>(larger.ctrl_ + control_bytes);
    larger.capacity_ = capacity;
    larger.growthLeft_ = capacity - capacity / 8;
    std::memset(larger.ctrl_, detail::kEmpty, control_bytes);
    larger.ctrl_[capacity] = detail::kSentinel;

    for (uint64_t slot = 0; slot < capacity_; ++slot) {
      if (!is_full(slot)) continue;
      const uint64_t key_hash = hash<Key>()(slots_[slot].first);
      larger.insert_new(std::move(slots_[slot]), key_hash);
    }
    swap(larger);
  }

  // The control bytes and the slots share one block, which starts at ctrl_.
  int8_t* ctrl_ = const_cast<int8_t*>(detail::kEmptyGroup);
  value_type* slots_ = nullptr;
  uint64_t size_ = 0;
  uint64_t capacity_ = 0;  // 0 or a power of two less one.
  [[maybe_unused]] uint64_t reserved_ = 0;
  uint64_t growthLeft_ = 0;
};

}  // namespace kstd
