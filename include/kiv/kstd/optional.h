#pragma once

#include <optional>
#include <type_traits>
#include <utility>

namespace kstd {
namespace detail {

template <typename U, typename Self, typename T>
concept value_for = !std::is_same_v<std::remove_cvref_t<U>, Self> && std::is_convertible_v<U, T>;

}  // namespace detail

using std::nullopt;
using std::nullopt_t;

// A value that may be absent: one flag byte, then the value.
//
// The value is constructed even when it is absent, so reading an absent one is harmless and gives
// a default-constructed T.
template <typename T>
class optional {
 public:
  using value_type = T;

  optional() = default;
  optional(nullopt_t) {}

  template <detail::value_for<optional, T> U = T>
  optional(U&& value) : engaged_(true), value_(std::forward<U>(value)) {}

  bool has_value() const noexcept { return engaged_; }
  explicit operator bool() const noexcept { return engaged_; }

  T& value() & noexcept { return value_; }
  const T& value() const& noexcept { return value_; }
  T value() && { return std::move(value_); }
  T& operator*() & noexcept { return value_; }
  const T& operator*() const& noexcept { return value_; }
  T operator*() && { return std::move(value_); }
  T* operator->() noexcept { return &value_; }
  const T* operator->() const noexcept { return &value_; }
  T value_or(T fallback) const { return engaged_ ? value_ : fallback; }

  template <typename... Args>
  T& emplace(Args&&... args) {
    value_ = T(std::forward<Args>(args)...);
    engaged_ = true;
    return value_;
  }

  void reset() { *this = optional(); }

  friend bool operator==(const optional& a, const optional& b) {
    return a.engaged_ == b.engaged_ && (!a.engaged_ || a.value_ == b.value_);
  }
  friend bool operator==(const optional& a, nullopt_t) noexcept { return !a.engaged_; }

 private:
  bool engaged_ = false;
  T value_ = T();
};

}  // namespace kstd
