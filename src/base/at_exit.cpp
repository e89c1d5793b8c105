#include "base/at_exit.h"

#include <mutex>
#include <utility>

#include "base/no_destructor.h"

namespace base {
namespace {

struct Managers {
  // Held while steps run, so that two threads cannot run them out of order.
  std::recursive_mutex pass_mutex;

  // Guards the rest, and every manager's fields.
  std::mutex mutex;
  AtExitManager* top = nullptr;
  std::vector<Closure> deferred;
};

Managers& GetManagers() {
  static NoDestructor<Managers> managers;
  return *managers;
}

// Runs and releases the stack's last step with the lock let go.
void RunLast(std::vector<Closure>& stack, std::unique_lock<std::mutex>& lock) {
  Closure task = std::move(stack.back());
  stack.pop_back();
  lock.unlock();
  if (task) task.Run();
  task.Reset();
  lock.lock();
}

}  // namespace

AtExitManager::AtExitManager() {
  Managers& managers = GetManagers();
  std::lock_guard lock(managers.mutex);
  stack_.swap(managers.deferred);
  next_manager_ = std::exchange(managers.top, this);
}

AtExitManager::~AtExitManager() {
  Managers& managers = GetManagers();
  std::lock_guard pass(managers.pass_mutex);
  std::unique_lock lock(managers.mutex);
  while (!stack_.empty()) RunLast(stack_, lock);

  // Another thread may have made a newer manager while the steps ran.
  AtExitManager** link = &managers.top;
  while (*link != this) link = &(*link)->next_manager_;
  *link = next_manager_;
}

void AtExitManager::RegisterCallback(AtExitCallbackType function, void* argument) {
  RegisterTask([function, argument] { function(argument); });
}

void AtExitManager::RegisterTask(Closure task) {
  Managers& managers = GetManagers();
  std::lock_guard lock(managers.mutex);
  if (managers.top) managers.top->stack_.push_back(std::move(task));
}

void AtExitManager::RegisterTaskOrDefer(Closure task) {
  Managers& managers = GetManagers();
  std::lock_guard lock(managers.mutex);
  (managers.top ? managers.top->stack_ : managers.deferred).push_back(std::move(task));
}

void AtExitManager::ProcessCallbacksNow() {
  Managers& managers = GetManagers();
  std::lock_guard pass(managers.pass_mutex);
  std::unique_lock lock(managers.mutex);
  // A step may destroy the manager, which then runs the remaining ones itself.
  AtExitManager* const manager = managers.top;
  while (manager && manager == managers.top && !manager->stack_.empty())
    RunLast(manager->stack_, lock);
}

}  // namespace base
