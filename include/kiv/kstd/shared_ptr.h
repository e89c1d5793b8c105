#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <type_traits>
#include <utility>

namespace kstd {

struct control_block {
  std::atomic<uint32_t> weakCount = 0;  // Always 0: there are no weak references.
  std::atomic<uint32_t> useCount = 1;
};

// The fields of a shared_ptr, whatever it points to.
struct shared_record {
  void* ptr;
  control_block* control;  // Null for an empty pointer.
  // Destroys and frees record->ptr and stores null there.
  void (*deleter)(shared_record* record);
  // Frees *control and stores null there.
  void (*releaseControl)(control_block** control, uint32_t weakCount);
};

namespace detail {

// Another type than Base, whose objects the last reference may delete through a Base*. The test
// for the same type comes first: the others need Base complete, which a class that holds a
// shared_ptr to its own type is not while it is being declared.
template <typename Derived, typename Base>
concept deletable_as = !std::is_same_v<Derived, Base> && std::is_convertible_v<Derived*, Base*> &&
                       std::has_virtual_destructor_v<Base>;

template <typename T>
void destroy_and_free(shared_record* record) noexcept {
  T* object = static_cast<T*>(std::exchange(record->ptr, nullptr));
  void* block = object;
  // A base class need not lie at the start of the block.
  if constexpr (std::is_polymorphic_v<T>) block = dynamic_cast<void*>(object);
  object->~T();
  std::free(block);
}

inline void free_control(control_block** control, uint32_t /*weakCount*/) noexcept {
  std::free(std::exchange(*control, nullptr));
}

// Takes a reference unless the last one has already gone.
inline bool add_if_alive(control_block* control) noexcept {
  if (!control) return false;
  uint32_t count = control->useCount.load(std::memory_order_relaxed);
  while (count > 0) {
    if (control->useCount.compare_exchange_weak(count, count + 1, std::memory_order_relaxed)) {
      return true;
    }
  }
  return false;
}

}  // namespace detail

// What the last reference to a T calls.
template <typename T>
inline constexpr void (*default_deleter)(shared_record*) = detail::destroy_and_free<T>;

// Shared ownership of an object made by make_shared(). 32 bytes. Copies that share one object may
// be made and dropped on different threads.
template <typename T>
class shared_ptr {
 public:
  using element_type = T;

  shared_ptr() noexcept = default;
  shared_ptr(std::nullptr_t) noexcept {}
  shared_ptr(const shared_ptr& other) noexcept : shared_ptr(other, other.get()) {}
  shared_ptr(shared_ptr&& other) noexcept { swap(other); }

  template <detail::deletable_as<T> Derived>
  shared_ptr(const shared_ptr<Derived>& other) noexcept : shared_ptr(other, other.get()) {}

  ~shared_ptr() {
    control_block* control = record_.control;
    if (!control || control->useCount.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
    if (record_.deleter) record_.deleter(&record_);
    if (record_.releaseControl && control->weakCount.load(std::memory_order_relaxed) == 0) {
      record_.releaseControl(&record_.control, 0);
    }
  }

  shared_ptr& operator=(shared_ptr other) noexcept {
    swap(other);
    return *this;
  }

  T* get() const noexcept { return static_cast<T*>(record_.ptr); }
  T& operator*() const noexcept { return *get(); }
  T* operator->() const noexcept { return get(); }
  explicit operator bool() const noexcept { return record_.ptr != nullptr; }

  uint32_t use_count() const noexcept {
    return record_.control ? record_.control->useCount.load(std::memory_order_relaxed) : 0;
  }

  void reset() noexcept { shared_ptr().swap(*this); }
  void swap(shared_ptr& other) noexcept { std::swap(record_, other.record_); }

  template <typename U>
  bool operator==(const shared_ptr<U>& other) const noexcept {
    return get() == other.get();
  }
  bool operator==(std::nullptr_t) const noexcept { return !*this; }

 private:
  template <typename U>
  friend class shared_ptr;
  template <typename U, typename... Args>
  friend shared_ptr<U> make_shared(Args&&... args);
  template <typename To, typename From>
  friend shared_ptr<To> dynamic_pointer_cast(const shared_ptr<From>& source) noexcept;

  // Shares the object of `owner`, seen as `object`.
  template <typename U>
  shared_ptr(const shared_ptr<U>& owner, T* object) noexcept {
    if (!object || !detail::add_if_alive(owner.record_.control)) return;
    record_ = owner.record_;
    // With several base classes a cast moves the pointer, and the owner's deleter would miss.
    if (record_.ptr != object) {
      record_.ptr = object;
      record_.deleter = default_deleter<T>;
    }
  }

  shared_record record_ = {nullptr, nullptr, default_deleter<T>, detail::free_control};
};

// Gives an empty pointer when there is no memory for the object.
template <typename T, typename... Args>
shared_ptr<T> make_shared(Args&&... args) {
  static_assert(alignof(T) <= alignof(std::max_align_t));
  struct block {
    ~block() { std::free(memory); }
    void* memory;
  };
  block object{std::malloc(sizeof(T))};
  block control{std::malloc(sizeof(control_block))};

  shared_ptr<T> result;
  if (!object.memory || !control.memory) return result;
  result.record_.ptr = ::new (object.memory) T(std::forward<Args>(args)...);
  result.record_.control = ::new (control.memory) control_block;
  object.memory = control.memory = nullptr;
  return result;
}

// The same object as a `To`, or an empty pointer when it is none.
template <typename To, typename From>
shared_ptr<To> dynamic_pointer_cast(const shared_ptr<From>& source) noexcept {
  static_assert(std::has_virtual_destructor_v<To>);
  return shared_ptr<To>(source, dynamic_cast<To*>(source.get()));
}

}  // namespace kstd
