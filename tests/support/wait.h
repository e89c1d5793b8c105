#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

namespace kiv_test {

// How long a test waits for what must happen. Only a failing test waits this long.
inline constexpr std::chrono::seconds kPatience{30};

// Polls a condition that nothing signals, such as a file appearing or a thread ending.
template <typename Condition>
[[nodiscard]] bool WaitUntil(Condition condition, std::chrono::milliseconds timeout = kPatience) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

// Carries values from callbacks on any thread to the test's thread, in order.
template <typename T>
class Inbox {
 public:
  void Push(T value) {
    // Notified under the lock: the test may destroy the inbox as soon as it has the value.
    std::lock_guard lock(mutex_);
    values_.push_back(std::move(value));
    arrived_.notify_all();
  }

  // The next value. Throws, which fails the test, when none arrives in time.
  T Pop(std::chrono::milliseconds timeout = kPatience) {
    std::unique_lock lock(mutex_);
    if (!arrived_.wait_for(lock, timeout, [this] { return !values_.empty(); })) {
      throw std::runtime_error("Nothing arrived in the inbox in time");
    }
    T value = std::move(values_.front());
    values_.pop_front();
    return value;
  }

  // The next `count` values.
  std::vector<T> Take(size_t count) {
    std::vector<T> values;
    while (values.size() < count) values.push_back(Pop());
    return values;
  }

  // What has arrived so far, without waiting.
  std::vector<T> Drain() {
    std::lock_guard lock(mutex_);
    std::vector<T> values(std::make_move_iterator(values_.begin()),
                          std::make_move_iterator(values_.end()));
    values_.clear();
    return values;
  }

  size_t size() const {
    std::lock_guard lock(mutex_);
    return values_.size();
  }
  bool empty() const { return size() == 0; }

 private:
  mutable std::mutex mutex_;
  std::condition_variable arrived_;
  std::deque<T> values_;
};

}  // namespace kiv_test
