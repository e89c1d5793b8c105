/*
 * Holds the layer's state for the whole process: one Environment behind one mutex, which the
 * static methods reach through WithEnvironment. Starting makes the communicator, hands it to the
 * tool and so marks the environment as started; objects can be created from then on. Exiting takes
 * the whole Running out at once. Callbacks of the host are copied or kept aside and run after the
 * lock is released, so they may call back into the environment.
 */
#include "resilix/resilix_environment.h"

#include <map>
#include <mutex>
#include <optional>
#include <utility>

#include "base/no_destructor.h"
#include "core_basics/guarded.h"
#include "resilix/resilix_object_impl.h"
#include "resilix/resilix_tool_impl.h"

namespace qz_resilix {
namespace {

class NetworkCommunicator final : public IQZNetworkCommunicator {
 public:
  void SetConnectionTypeProvider(std::function<EMConnectionType()> provider) override {
    provider_ = std::move(provider);
  }
  void OnConnectionTypeChanged(EMConnectionType type) override { announced_ = type; }

  EMConnectionType GetConnectionType() const override {
    // An announced type wins over the provider for good, since nothing here clears it.
    if (const auto announced = announced_.load()) return *announced;
    // Loaded once, so that the test and the call see the same function even when another thread
    // sets a new provider in between.
    const auto provider = provider_.load();
    return provider ? provider() : EMConnectionType::kUnknown;
  }

 private:
  base::core::Guarded<std::function<EMConnectionType()>> provider_;
  base::core::Guarded<std::optional<EMConnectionType>> announced_;
};

// What exists from the start of the environment to its exit.
struct Running {
  std::shared_ptr<IQZNetworkCommunicator> communicator;
  std::shared_ptr<IQZResilixTool> tool;
  std::map<uint32_t, std::shared_ptr<IQZResilixObject>> objects;
  bool report_exceptions = false;
};

struct Environment {
  std::mutex mutex;
  Running running;  // Empty while not started.
  // Outside Running, so that an exit does not restart the count and an old id cannot name a new
  // object after a restart.
  uint32_t last_object_id = 0;
  // Also outside Running: it may be set before the start and survives an exit.
  ResilixEnvironment::ExceptionDataReporter reporter;
};

Environment& GetEnvironment() {
  // Never destroyed, so calls made while the process shuts down still find a valid mutex.
  static base::NoDestructor<Environment> environment;
  return *environment;
}

// Runs `use` under the environment's lock.
template <typename Use>
auto WithEnvironment(Use use) {
  // The result is built before the lock is released and destroyed by the caller afterwards. The
  // mutex is not recursive, so `use` must not call a method of ResilixEnvironment.
  std::lock_guard lock(GetEnvironment().mutex);
  return use(GetEnvironment());
}

}  // namespace

bool ResilixEnvironment::StartResilixEnvironment(const QZResilixEnvironmentSettings& settings,
                                                 const std::function<void()>& on_started) {
  const bool started = WithEnvironment([&](Environment& environment) {
    Running& running = environment.running;
    // The tool stands for "started". A second start changes nothing, not even the settings.
    if (running.tool) return false;
    running.communicator = std::make_shared<NetworkCommunicator>();
    running.tool = std::make_shared<ResilixTool>(running.communicator);
    running.report_exceptions = settings.report_exceptions;
    return true;
  });
  if (started && on_started) on_started();
  return started;
}

// Here and in DestroyResilixObject, what is taken out is destroyed once the lock is released.
void ResilixEnvironment::ExitResilixEnvironment(int32_t /*reason*/, bool /*force*/) {
  WithEnvironment([](Environment& environment) { return std::exchange(environment.running, {}); });
}

void ResilixEnvironment::DestroyResilixObject(uint32_t id) {
  WithEnvironment(
      [&](Environment& environment) { return environment.running.objects.extract(id); });
}

void ResilixEnvironment::SetExceptionDataReporter(ExceptionDataReporter reporter) {
  // The swap leaves the old reporter in the parameter, which is destroyed after the lock is
  // released; its captures may run code of the host.
  WithEnvironment([&](Environment& environment) { environment.reporter.swap(reporter); });
}

void ResilixEnvironment::RaiseException(const RSXExceptionData& record) {
  // Called through a copy, outside the lock. A thread that has already taken its copy may thus
  // still call a reporter that has just been replaced. While the layer is not started,
  // `report_exceptions` is false and the record is dropped.
  const ExceptionDataReporter reporter = WithEnvironment([](Environment& environment) {
    return environment.running.report_exceptions ? environment.reporter : nullptr;
  });
  if (reporter) reporter(record);
}

std::shared_ptr<IQZNetworkCommunicator> ResilixEnvironment::GetResilixNetworkCommunicator() {
  return WithEnvironment([](Environment& environment) { return environment.running.communicator; });
}

std::shared_ptr<IQZResilixTool> ResilixEnvironment::GetResilixToolObject() {
  return WithEnvironment([](Environment& environment) { return environment.running.tool; });
}

std::shared_ptr<IQZResilixObject> ResilixEnvironment::CreateResilixObject(
    const QZResilixObjectSettings& settings) {
  return WithEnvironment([&](Environment& environment) -> std::shared_ptr<IQZResilixObject> {
    if (!environment.running.tool) return nullptr;
    // Incremented first, so the first id is 1.
    const uint32_t id = ++environment.last_object_id;
    return environment.running.objects[id] = std::make_shared<ResilixObject>(id, settings);
  });
}

std::shared_ptr<IQZResilixObject> ResilixEnvironment::GetResilixObject(uint32_t id) {
  return WithEnvironment([&](Environment& environment) {
    const auto& objects = environment.running.objects;
    const auto found = objects.find(id);
    return found == objects.end() ? nullptr : found->second;
  });
}

void ResilixEnvironment::ResetForTesting() {
  WithEnvironment([](Environment& environment) {
    // Both are handed out as a pair for the same reason as in ExitResilixEnvironment: their
    // destructors run without the lock.
    environment.last_object_id = 0;
    return std::make_pair(std::exchange(environment.running, {}),
                          std::exchange(environment.reporter, {}));
  });
}

}  // namespace qz_resilix
