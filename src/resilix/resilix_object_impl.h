/*
 * Declares the object that stands for one client instance: an id and settings fixed at
 * construction, and a map of services that is filled on demand.
 */
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <utility>

#include "resilix/resilix_object.h"
#include "resilix/resilix_types.h"

namespace qz_resilix {

class ResilixObject final : public IQZResilixObject {
 public:
  ResilixObject(uint32_t id, QZResilixObjectSettings settings)
      : id_(id), settings_(std::move(settings)) {}

  uint32_t GetId() const override { return id_; }
  std::shared_ptr<IQZResilixService> GetService(ServiceType type) override;
  void ReleaseService(ServiceType type) override;

 private:
  std::shared_ptr<IQZResilixService> CreateService(ServiceType type) const;

  const uint32_t id_;
  // Constant, so it can be read without the lock; `mutex_` guards `services_`.
  const QZResilixObjectSettings settings_;
  std::mutex mutex_;
  std::map<ServiceType, std::shared_ptr<IQZResilixService>> services_;
};

}  // namespace qz_resilix
