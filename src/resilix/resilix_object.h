#pragma once

#include <cstdint>
#include <memory>

namespace qz_resilix {

enum class ServiceType : int32_t {
  kLinks = 0,        // IQZResilixLinkService
  kFileChannel = 1,  // IQZResilixFCSService
};

class IQZResilixService {
 public:
  virtual ~IQZResilixService() = default;
};

class IQZResilixLinkService : public IQZResilixService {
 public:
  // How many link addresses the object can supply.
  virtual uint32_t GetLinkCount() const = 0;
};

// The layer's services for one client instance. Any thread.
class IQZResilixObject {
 public:
  virtual ~IQZResilixObject() = default;

  // From 1.
  virtual uint32_t GetId() const = 0;
  // Made on first use; null when the layer has no such service.
  virtual std::shared_ptr<IQZResilixService> GetService(ServiceType type) = 0;
  virtual void ReleaseService(ServiceType type) = 0;
};

}  // namespace qz_resilix
