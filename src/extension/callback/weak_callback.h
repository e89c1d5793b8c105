#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <type_traits>
#include <utility>

namespace kbase {

// Lives for as long as its owner wants its callbacks to run.
class WeakFlag {};

// A callable that does nothing, and answers a default value, once its flag has gone.
//
// It does not keep the owner alive, even while it runs. So the owner is destroyed, or invalidates
// its callbacks, on the thread that runs them or after that thread has stopped. An owner that
// cannot promise this captures a std::weak_ptr to itself instead.
template <typename F>
class WeakCallback {
 public:
  WeakCallback(std::weak_ptr<WeakFlag> flag, F callable)
      : flag_(std::move(flag)), callable_(std::move(callable)) {}

  template <typename... Args>
  std::invoke_result_t<F&, Args...> operator()(Args&&... args) const {
    if (Expired()) return std::invoke_result_t<F&, Args...>();
    return std::invoke(callable_, std::forward<Args>(args)...);
  }

  bool Expired() const { return flag_.expired(); }

 private:
  std::weak_ptr<WeakFlag> flag_;
  mutable F callable_;
};

// The base of owners whose posted work must be skipped once they have gone. Any thread.
//
//   ThreadManager::PostTask(thread, ToWeakCallback([this] { Reconnect(); }));
class SupportWeakCallback {
 public:
  SupportWeakCallback() = default;
  // A copy is another owner, with a flag of its own.
  SupportWeakCallback(const SupportWeakCallback&) {}
  SupportWeakCallback& operator=(const SupportWeakCallback&) { return *this; }
  virtual ~SupportWeakCallback() = default;

  std::weak_ptr<WeakFlag> GetWeakFlag() const {
    std::lock_guard lock(flag_mutex_);
    if (!flag_) flag_ = std::make_shared<WeakFlag>();
    return flag_;
  }

  // Cancels the callbacks made so far. Later ones run again.
  void InvalidateWeakCallbacks() {
    std::lock_guard lock(flag_mutex_);
    flag_.reset();
  }

  template <typename F>
  WeakCallback<std::decay_t<F>> ToWeakCallback(F&& callable) const {
    return {GetWeakFlag(), std::forward<F>(callable)};
  }

 private:
  mutable std::mutex flag_mutex_;
  mutable std::shared_ptr<WeakFlag> flag_;
};

// A member for callbacks that are cancelled apart from their owner's others.
class WeakCallbackFlag final : public SupportWeakCallback {};

}  // namespace kbase
