#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "base/observer_list.h"
#include "base/task_runner.h"

namespace base {

// Observers that any thread may notify. Each is called, by a posted task, on the thread that added
// it, and is removed on that thread; one that is removed before the task runs is not called.
template <typename Observer>
class ObserverListThreadSafe {
 public:
  // Does nothing on a thread without a message loop.
  void AddObserver(Observer* observer) {
    auto task_runner = ThreadTaskRunnerHandle::Get();
    if (!task_runner) return;
    std::lock_guard lock(mutex_);
    std::shared_ptr<Context>& context = contexts_[std::this_thread::get_id()];
    // Another runner belongs to a loop that has ended and left its observers behind.
    if (!context || context->task_runner != task_runner) {
      context = std::make_shared<Context>(std::move(task_runner));
    }
    context->observers.AddObserver(observer);
  }

  void RemoveObserver(Observer* observer) {
    std::lock_guard lock(mutex_);
    const auto entry = contexts_.find(std::this_thread::get_id());
    if (entry == contexts_.end()) return;
    entry->second->observers.RemoveObserver(observer);
    if (entry->second->observers.empty()) contexts_.erase(entry);
  }

  template <typename Method, typename... Arguments>
  void Notify(const Location& from_here, Method method, const Arguments&... arguments) {
    std::lock_guard lock(mutex_);
    for (const auto& [thread, context] : contexts_) {
      context->task_runner->PostTask(from_here, [=, weak = std::weak_ptr(context)] {
        const std::shared_ptr<Context> alive = weak.lock();
        if (!alive) return;
        alive->observers.Notify([&](Observer& observer) { (observer.*method)(arguments...); });
      });
    }
  }

 private:
  // One thread's observers, which only that thread touches.
  struct Context {
    explicit Context(std::shared_ptr<TaskRunner> runner) : task_runner(std::move(runner)) {}

    const std::shared_ptr<TaskRunner> task_runner;
    ObserverList<Observer> observers{ObserverList<Observer>::NOTIFY_EXISTING_ONLY};
  };

  std::mutex mutex_;
  std::map<std::thread::id, std::shared_ptr<Context>> contexts_;
};

}  // namespace base
