#pragma once

#include <mutex>
#include <utility>

namespace base::core {

// A value that any thread may read or replace whole: std::atomic for types that are not trivial.
template <typename T>
class Guarded {
 public:
  Guarded& operator=(T value) {
    Update([&](T& held) { held = std::move(value); });
    return *this;
  }

  T load() const {
    std::lock_guard lock(mutex_);
    return value_;
  }

  // Runs `change(T&)` under the lock.
  template <typename Change>
  void Update(Change change) {
    std::lock_guard lock(mutex_);
    change(value_);
  }

 private:
  mutable std::mutex mutex_;
  T value_{};
};

}  // namespace base::core
