#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

#include "base/task_runner.h"
#include "extension/log/log.h"
#include "kiv/kstd/function.h"
#include "kiv/kstd/optional.h"
#include "kiv_chatroom/v2_impl/log_json/log_json.h"

namespace v2 {

// Logs the exception that is being handled. `what` names the application's code that threw it.
void logApplicationException(uint32_t instanceId, std::string_view what) noexcept;

// Runs code of the application, whose exceptions must not reach ours. False when it threw.
template <typename Call>
bool runApplicationCode(uint32_t instanceId, std::string_view what, Call&& call) noexcept {
  try {
    call();
    return true;
  } catch (...) {
    logApplicationException(instanceId, what);
    return false;
  }
}

// The way to an instance's callback thread, which every result and event takes. A posted call owns
// its callback and its values and refers to nothing of the instance; once the thread has stopped,
// calls are dropped. Cheap to copy; any thread, with any lock held.
class CallbackDispatcher {
 public:
  // The instance's callback thread must be running.
  explicit CallbackDispatcher(uint32_t instanceId);

  // Logs the call with its values, under `name`, and posts it. An empty callback is skipped.
  template <typename... Params, typename... Values>
  void invokeCallback(std::string_view name, const kstd::function<void(Params...)>& callback,
                      Values&&... values) const {
    if (!callback) return;
    KLOG_APP("[V2Chatroom({0})::invokeCallback] {1}: [{2}]", instanceId_, name,
             describeAll<std::decay_t<Params>...>(values...));
    post(callback, std::forward<Values>(values)...);
  }

  // Runs a step of the library's own there, after what was posted before it. Dropped once the
  // thread has stopped.
  void postTask(base::Closure task) const { runner_->PostTask(std::move(task)); }

  // The same without the values in the log.
  template <typename... Params, typename... Values>
  void invokeCallbackNoPrintParam(std::string_view name,
                                  const kstd::function<void(Params...)>& callback,
                                  Values&&... values) const {
    if (!callback) return;
    KLOG_APP("[V2Chatroom({0})::invokeCallbackNoPrintParam] {1}", instanceId_, name);
    post(callback, std::forward<Values>(values)...);
  }

 private:
  template <typename Value>
  static std::string describe(const Value& value) {
    if constexpr (std::is_integral_v<Value> || std::is_enum_v<Value>) {
      return std::to_string(+value);
    } else {
      return toLogString(value);
    }
  }

  template <typename Value>
  static std::string describe(const kstd::optional<Value>& value) {
    return value ? describe(*value) : "nullopt";
  }

  template <typename... Values>
  static std::string describeAll(const std::type_identity_t<Values>&... values) {
    std::string text;
    ((text.append(text.empty() ? "" : ", ").append(describe(values))), ...);
    return text;
  }

  template <typename... Params, typename... Values>
  void post(const kstd::function<void(Params...)>& callback, Values&&... values) const {
    runner_->PostTask([instanceId = instanceId_, callback,
                       owned = std::tuple<std::decay_t<Params>...>(
                           std::forward<Values>(values)...)]() mutable {
      runApplicationCode(instanceId, "callback", [&] { std::apply(callback, std::move(owned)); });
    });
  }

  uint32_t instanceId_;
  // Kept, as finding the thread by its number takes a lock that the whole process shares.
  std::shared_ptr<base::TaskRunner> runner_;
};

}  // namespace v2
