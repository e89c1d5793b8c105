/*
 * Makes the services of one object when they are first asked for and keeps them for later calls.
 * After a release the next GetService makes a new one, while holders of the old one keep it alive.
 */
#include "resilix/resilix_object_impl.h"

#include "resilix/file_channel_impl.h"

namespace qz_resilix {
namespace {

class LinkService final : public IQZResilixLinkService {
 public:
  explicit LinkService(const QZResilixObjectSettings& settings)
      : count_(settings.provide_links ? static_cast<uint32_t>(settings.link_addresses.size()) : 0) {
  }

  uint32_t GetLinkCount() const override { return count_; }

 private:
  const uint32_t count_;
};

}  // namespace

std::shared_ptr<IQZResilixService> ResilixObject::CreateService(ServiceType type) const {
  if (type == ServiceType::kLinks) return std::make_shared<LinkService>(settings_);
  if (type == ServiceType::kFileChannel) return std::make_shared<FileChannel>();
  return nullptr;
}

std::shared_ptr<IQZResilixService> ResilixObject::GetService(ServiceType type) {
  std::lock_guard lock(mutex_);
  // An unknown type leaves a null entry, which is tried again on the next call and answered with
  // null.
  auto& service = services_[type];
  if (!service) service = CreateService(type);
  return service;
}

void ResilixObject::ReleaseService(ServiceType type) {
  std::unique_lock lock(mutex_);
  const auto released = services_.extract(type);
  // `released` is destroyed before `lock`, being declared later, so without this the service's
  // destructor would run under the mutex.
  lock.unlock();
}

}  // namespace qz_resilix
