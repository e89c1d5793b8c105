#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace base {

template <typename Signature>
class Callback;

// Holds any callable: a lambda (move-only captures are fine), a std::function, a function pointer.
// Copies share the callable instead of copying it; it is destroyed with the last of them. An empty
// std::function or a null function pointer makes a null callback.
template <typename R, typename... Args>
class Callback<R(Args...)> {
 public:
  Callback() = default;
  Callback(std::nullptr_t) {}

  template <typename F, typename Stored = std::decay_t<F>>
  requires(!std::is_same_v<Stored, Callback> && std::is_invocable_r_v<R, Stored&, Args...>)
      Callback(F&& callable) {
    if (IsEmpty<Stored>(callable)) return;
    state_ = std::make_shared<Stored>(std::forward<F>(callable));
    invoke_ = [](void* state, Args&&... args) -> R {
      return static_cast<R>(std::invoke(*static_cast<Stored*>(state), std::forward<Args>(args)...));
    };
  }

  // The callback must not be null.
  R Run(Args... args) const { return invoke_(state_.get(), std::forward<Args>(args)...); }
  R operator()(Args... args) const { return invoke_(state_.get(), std::forward<Args>(args)...); }

  bool is_null() const { return !state_; }
  explicit operator bool() const { return !is_null(); }

  // True for copies of one callback, and for two null ones.
  bool Equals(const Callback& other) const { return state_ == other.state_; }

  void Reset() { state_.reset(); }

 private:
  template <typename F>
  static bool IsEmpty(const F& callable) {
    if constexpr (std::is_pointer_v<F> || requires { callable.operator bool(); }) {
      return !callable;
    } else {
      return false;
    }
  }

  std::shared_ptr<void> state_;
  R (*invoke_)(void*, Args&&...) = nullptr;
};

using Closure = Callback<void()>;

}  // namespace base
