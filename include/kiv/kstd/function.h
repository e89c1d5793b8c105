#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <new>
#include <type_traits>
#include <utility>

#include "kiv/kstd/shared_ptr.h"
#include "kiv/kstd/vector.h"

namespace kstd {

// A stored callable, whatever its signature.
struct function_core {
  // Stores `callable` for calls of the form R(Args...).
  template <typename R, typename... Args, typename F>
  static function_core make(F&& callable) {
    using Callable = std::decay_t<F>;
    static_assert(alignof(Callable) <= alignof(std::max_align_t));

    function_core core;
    core.invoker = reinterpret_cast<void (*)()>(&invoke<Callable, R, Args...>);
    core.placeCallable = [](void* destination, const void* source) {
      ::new (destination) Callable(*static_cast<const Callable*>(source));
    };
    core.storage = kstd::make_shared<vector<uint8_t>>();
    if (!core.storage) throw std::bad_alloc();
    core.storage->resize(sizeof(Callable));
    ::new (static_cast<void*>(core.storage->data())) Callable(std::forward<F>(callable));
    core.storage->set_release_hook([](uint8_t** bytes) {
      std::launder(reinterpret_cast<Callable*>(*bytes))->~Callable();
      std::free(std::exchange(*bytes, nullptr));
    });
    core.callableSize = sizeof(Callable);
    return core;
  }

  // The signature must be the one given to make().
  template <typename R, typename... Args>
  R call(Args&&... args) const {
    return reinterpret_cast<R (*)(void*, Args...)>(invoker)(storage->data(),
                                                            std::forward<Args>(args)...);
  }

  // Really R (*)(void* callable, Args...).
  void (*invoker)() = nullptr;
  // Copy-constructs the callable at `destination`.
  void (*placeCallable)(void* destination, const void* source) = nullptr;
  // The bytes of the callable. Their release hook destroys it.
  shared_ptr<vector<uint8_t>> storage;
  uint64_t callableSize = 0;

 private:
  template <typename Callable, typename R, typename... Args>
  static R invoke(void* callable, Args... args) {
    return static_cast<R>(
        std::invoke(*std::launder(static_cast<Callable*>(callable)), std::forward<Args>(args)...));
  }
};

namespace detail {

template <typename F, typename Self, typename R, typename... Args>
concept callable_for =
    !std::is_same_v<std::decay_t<F>, Self> && std::is_invocable_r_v<R, std::decay_t<F>&, Args...>;

inline void call_and_free_core(shared_record* record) noexcept {
  const auto* core = static_cast<const function_core*>(record->ptr);
  if (core->storage) core->call<void>();
  destroy_and_free<function_core>(record);
}

}  // namespace detail

// A shared core is called, without arguments, when its last reference goes.
template <>
inline constexpr void (*default_deleter<function_core>)(shared_record*) =
    detail::call_and_free_core;

template <typename Signature>
class function;

// A callback. 88 bytes.
//
// Unlike those of a standard function, all copies share one callable, which is destroyed with the
// last of them, on whichever thread that happens. Calling an empty function does nothing and gives
// a default-constructed result.
template <typename R, typename... Args>
class function<R(Args...)> {
 public:
  function() noexcept = default;
  function(std::nullptr_t) noexcept {}

  // A null function pointer or an empty function object gives an empty function.
  template <detail::callable_for<function, R, Args...> F>
  function(F&& callable) {
    if (is_null(callable)) return;
    core_ = function_core::make<R, Args...>(std::forward<F>(callable));
    onRelease_ = kstd::make_shared<function_core>();
  }

  R operator()(Args... args) const {
    if (!*this) return R();
    return core_.template call<R, Args...>(std::forward<Args>(args)...);
  }

  explicit operator bool() const noexcept { return static_cast<bool>(core_.storage); }
  bool operator==(std::nullptr_t) const noexcept { return !*this; }

  // Whether both are copies of one function, or both empty.
  bool shares_callable_with(const function& other) const noexcept {
    return core_.storage == other.core_.storage;
  }

 private:
  template <typename F>
  static bool is_null(const F& callable) {
    constexpr bool kHasEmptyState =
        std::is_pointer_v<F> || std::is_member_pointer_v<F> ||
        (std::is_constructible_v<bool, const F&> && !std::is_convertible_v<const F&, bool>);
    if constexpr (kHasEmptyState) {
      return !callable;
    } else {
      return false;
    }
  }

  function_core core_;
  shared_ptr<function_core> onRelease_;
};

}  // namespace kstd
