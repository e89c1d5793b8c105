#pragma once

#include <any>
#include <type_traits>
#include <typeinfo>

namespace kbase {

// Holds a copy of one value of any copyable type, or nothing.
using any = std::any;

class bad_any_cast : public std::bad_cast {
 public:
  const char* what() const noexcept override { return "bad cast"; }
};

// Call these qualified, as kbase::any_cast: the standard ones are found by their argument too.

// The held value when it is exactly a T, else null.
template <typename T>
T* any_cast(any* value) noexcept {
  return std::any_cast<T>(value);
}
template <typename T>
const T* any_cast(const any* value) noexcept {
  return std::any_cast<T>(value);
}

// The held value, or a reference to it when T is one. Throws bad_any_cast for another type.
template <typename T, typename Any>
requires std::is_same_v<std::remove_cvref_t<Any>, any> T any_cast(Any&& value) {
  auto* held = std::any_cast<std::remove_cvref_t<T>>(&value);
  if (!held) throw bad_any_cast();
  return *held;
}

}  // namespace kbase
