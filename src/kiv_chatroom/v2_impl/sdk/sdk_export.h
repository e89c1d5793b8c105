#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "kiv/v2/sdk.h"

namespace v2 {

class ProcessEnvironment;
class V2KIVChatroomClientImpl;

// The SDK object: sets the process up and owns the instances.
class V2KIVChatroomSdkExportImpl final : public internal::V2KIVChatroomSdkExport {
 public:
  V2KIVChatroomSdkExportImpl();
  ~V2KIVChatroomSdkExportImpl();

  kstd::optional<V2KIVError> init(const V2KIVInitOption& option) override;
  void uninit() override;
  kstd::shared_ptr<V2KIVChatroomClient> newInstance() override;
  void destroyInstance(uint32_t instanceId) override;
  kstd::shared_ptr<V2KIVChatroomClient> getInstance(uint32_t instanceId) override;
  kstd::vector<kstd::shared_ptr<V2KIVChatroomClient>> getInstanceList() override;
  void destroyAll() override;

 private:
  using Client = kstd::shared_ptr<V2KIVChatroomClientImpl>;

  Client findClient(uint32_t instanceId) const;
  std::vector<Client> listClients() const;
  // False, with nothing destroyed, on a thread that one of the clients would have to wait for.
  bool destroyClients(const std::vector<Client>& clients);

  std::atomic<bool> initialised_ = false;
  std::atomic<uint32_t> nextInstanceId_ = 0;
  // These two change only in init() and uninit(), which overlap with nothing.
  V2KIVInitOption option_;
  std::unique_ptr<ProcessEnvironment> environment_;

  // Never held while an instance is made or destroyed: its callbacks may ask for instances.
  mutable std::mutex mutex_;
  std::map<uint32_t, Client> instances_;
};

// The process's one SDK object. It is never destroyed, so a process may end without uninit().
internal::V2KIVChatroomSdkExport& sdkObject();

}  // namespace v2
