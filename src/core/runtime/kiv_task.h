#pragma once

#include <utility>

namespace kbase {
class KException;
}

namespace base::core {

// Work for a core thread. Calling a task runs it inside a guard, so that a malformed packet or a
// throwing handler costs that task only.
class KivTask {
 public:
  virtual ~KivTask() = default;

  void operator()();

 protected:
  KivTask() = default;
  KivTask(const KivTask&) = default;
  KivTask(KivTask&&) = default;

  virtual void Run() = 0;
  // Logs the error.
  virtual void OnError(const kbase::KException& error);
};

// Any callable as a task.
template <typename Function>
class FunctionTask final : public KivTask {
 public:
  explicit FunctionTask(Function function) : function_(std::move(function)) {}

 private:
  void Run() override { function_(); }

  Function function_;
};

template <typename Function>
void RunGuarded(Function function) {
  FunctionTask<Function>(std::move(function))();
}

}  // namespace base::core
