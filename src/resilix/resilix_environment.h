#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "resilix/resilix_object.h"
#include "resilix/resilix_tool.h"
#include "resilix/resilix_types.h"

namespace qz_resilix {

// How the host tells the layer about the machine's network. Any thread.
class IQZNetworkCommunicator {
 public:
  virtual ~IQZNetworkCommunicator() = default;

  // Asked until the first change is announced.
  virtual void SetConnectionTypeProvider(std::function<EMConnectionType()> provider) = 0;
  virtual void OnConnectionTypeChanged(EMConnectionType type) = 0;
  virtual EMConnectionType GetConnectionType() const = 0;
};

// The high-availability layer of the process. Its transfers run on the shared HTTP engine.
// While it is not started, every getter answers null. Any thread.
class ResilixEnvironment {
 public:
  using ExceptionDataReporter = std::function<void(const RSXExceptionData&)>;

  ResilixEnvironment() = delete;

  // Calls `on_started`, which may be empty, before it returns. False when already started.
  static bool StartResilixEnvironment(const QZResilixEnvironmentSettings& settings,
                                      const std::function<void()>& on_started);
  // Drops the tool, the communicator and all objects; transfers under way still complete. The
  // reporter stays. The arguments are reserved.
  static void ExitResilixEnvironment(int32_t reason, bool force);

  static void SetExceptionDataReporter(ExceptionDataReporter reporter);
  // Hands the record to the reporter, on this thread. For the layer's own services.
  static void RaiseException(const RSXExceptionData& record);

  static std::shared_ptr<IQZNetworkCommunicator> GetResilixNetworkCommunicator();
  static std::shared_ptr<IQZResilixTool> GetResilixToolObject();

  // The environment keeps an object until it is destroyed. Ids are never reused.
  static std::shared_ptr<IQZResilixObject> CreateResilixObject(
      const QZResilixObjectSettings& settings);
  static std::shared_ptr<IQZResilixObject> GetResilixObject(uint32_t id);
  static void DestroyResilixObject(uint32_t id);

  // Exits, drops the reporter and counts ids from 1 again, as in a new process.
  static void ResetForTesting();
};

}  // namespace qz_resilix
