#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <new>

// The kstd types carry every value that crosses the object interface. Their layouts are part of
// that interface, so an application and the library need not share a standard library. Each buffer
// travels with the hooks that made it, and is released by them on whichever side lets go last.
//
// Use counts are atomic. Nothing else is synchronised: as with the standard containers, one object
// must not be changed by two threads at once.
//
// This header holds what the types share. Applications have no need to include it.
namespace kstd::detail {

// Room for `count` items behind `header` bytes, zero-filled, to be released with free().
inline void* allocate_zeroed(uint64_t count, uint64_t item_size, uint64_t header = 0) {
  constexpr uint64_t kLargestBlock = std::numeric_limits<int64_t>::max();
  // Small blocks are cleared here, since calloc passes by the heap's cache of the blocks that the
  // thread has just freed; large ones come from calloc, which knows fresh pages to be clear.
  constexpr uint64_t kLargeBlock = 4096;
  if (count > (kLargestBlock - header) / item_size) throw std::bad_alloc();
  const uint64_t bytes = header + count * item_size;
  if (bytes >= kLargeBlock) {
    void* block = std::calloc(bytes, 1);
    if (!block) throw std::bad_alloc();
    return block;
  }
  void* block = std::malloc(bytes);
  if (!block) throw std::bad_alloc();
#if defined(__GNUC__)
  // Else the compiler makes the two calls one calloc again.
  __asm__ volatile("" : : "r"(block) : "memory");
#endif
  std::memset(block, 0, bytes);
  return block;
}

inline constexpr uint64_t kInitialGrowthStep = 15;

// Strings and vectors grow by whole steps, to the first capacity strictly above what is needed.
// Each growth makes the next step one larger.
constexpr uint64_t grown_capacity(uint64_t capacity, uint64_t step, uint64_t needed) {
  if (capacity > needed) return capacity;
  if (needed > std::numeric_limits<uint64_t>::max() - step - 1) throw std::bad_alloc();
  return capacity + ((needed - capacity) / step + 1) * step;
}

template <typename T>
bool points_into(const T* item, const T* first, uint64_t count) {
  return std::greater_equal<>()(item, first) && std::less<>()(item, first + count);
}

}  // namespace kstd::detail
