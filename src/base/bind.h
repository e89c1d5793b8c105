#pragma once

#include <functional>
#include <utility>

#include "base/callback.h"
#include "base/memory/weak_ptr.h"

namespace base {

// Binds the leading arguments of `function`. The result converts to a matching Callback.
template <typename F, typename... Bound>
auto Bind(F function, Bound... bound) {
  return std::bind_front(std::move(function), std::move(bound)...);
}

// Binds a method to a weak pointer: the call is skipped once the object has gone.
template <typename Method, typename Class, typename T, typename... Bound>
auto Bind(Method Class::*method, WeakPtr<T> object, Bound... bound) {
  return [method, object = std::move(object), ... bound = std::move(bound)](auto&&... args) {
    if (T* target = object.get())
      (target->*method)(bound..., std::forward<decltype(args)>(args)...);
  };
}

}  // namespace base
