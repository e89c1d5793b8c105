/*
 * Runs the life of the SDK: init() sets up the process, newInstance() adds clients to a map under
 * their ids, and uninit() destroys the clients before the environment they run in. The destroy
 * calls and uninit() all go through destroyClients(), which works on a copied list so that mutex_
 * is free while a client shuts down. initialised_ gates the calls that need the environment, and
 * it turns true as the last step of init().
 */
#include "kiv_chatroom/v2_impl/sdk/sdk_export.h"

#include <algorithm>
#include <exception>
#include <optional>
#include <string>

#include "base/no_destructor.h"
#include "kiv_chatroom/v2_impl/client/client.h"
#include "kiv_chatroom/v2_impl/context/instance_threads.h"
#include "kiv_chatroom/v2_impl/sdk/instance_factory.h"
#include "kiv_chatroom/v2_impl/sdk/process_environment.h"
#include "kiv_chatroom/v2_impl/utilities/errors.h"

namespace v2 {

V2KIVChatroomSdkExportImpl::V2KIVChatroomSdkExportImpl() = default;
V2KIVChatroomSdkExportImpl::~V2KIVChatroomSdkExportImpl() = default;

kstd::optional<V2KIVError> V2KIVChatroomSdkExportImpl::init(const V2KIVInitOption& option) {
  // The key is checked before the state, so an empty key gives INVALID_PARAMETER even after a
  // successful init().
  if (option.appkey.empty())
    return makeError(V2KIV_ERROR_CODE_INVALID_PARAMETER, {"appkey", "empty"});
  if (initialised_) return makeError(V2KIV_ERROR_CODE_MISUSE, {"reason", "already init"});
  const std::optional<std::string> folder = resolveDataFolder(option.appDataPath.c_str());
  if (!folder) {
    return makeError(V2KIV_ERROR_CODE_INVALID_PARAMETER, {"appDataPath", option.appDataPath});
  }

  try {
    // The environment stays local until the network has started. An error or exception before that
    // destroys it, which undoes the partial setup and leaves init() free to be called again.
    auto environment = std::make_unique<ProcessEnvironment>(option, *folder);
    if (auto error = environment->startNetwork(option)) return error;
    environment_ = std::move(environment);
  } catch (const std::exception& exception) {
    return makeError(V2KIV_ERROR_CODE_INTERNAL, {"reason", exception.what()});
  }
  option_ = option;
  // Instances are made from this copy, so they get the resolved folder and not the path as the
  // caller wrote it.
  option_.appDataPath = *folder;
  initialised_ = true;
  return kstd::nullopt;
}

void V2KIVChatroomSdkExportImpl::uninit() {
  if (!initialised_) return;
  KLOG_APP("[V2KIVChatroomSdkExportImpl::uninit]");
  // The last callbacks of one instance may make another.
  for (auto clients = listClients(); !clients.empty(); clients = listClients()) {
    // A refusal leaves the SDK initialised, with its environment in place, so uninit() can be
    // called again from another thread.
    if (!destroyClients(clients)) return;
  }
  KLOG_APP("[V2KIVChatroomSdkExportImpl::uninit] all chatroom client exited");
  initialised_ = false;
  // The ids start again at 0, which is possible because no listed instance still holds one.
  nextInstanceId_ = 0;
  KLOG_APP("[V2KIVChatroomSdkExportImpl::uninit] uninit shared context");
  option_ = {};
  KLOG_APP("[V2KIVChatroomSdkExportImpl::uninit] uninit environment");
  // The environment goes last: its destructor detaches the log callback, so the lines above can
  // still reach it.
  environment_.reset();
}

kstd::shared_ptr<V2KIVChatroomClient> V2KIVChatroomSdkExportImpl::newInstance() {
  if (!initialised_) return nullptr;
  // The increment is atomic, so two threads get different ids. The first instance gets 0, and a
  // failed creation still uses up its id.
  const uint32_t instanceId = nextInstanceId_++;
  KLOG_APP("[V2KIVChatroomSdkExportImpl::newInstance] create chatroom client, instanceId: {0}",
           instanceId);
  Client client = createInstance(instanceId, option_);
  std::lock_guard lock(mutex_);
  if (client) instances_.emplace(instanceId, client);
  return client;
}

void V2KIVChatroomSdkExportImpl::destroyInstance(uint32_t instanceId) {
  // An unknown id does nothing.
  if (const Client client = findClient(instanceId)) destroyClients({client});
}

kstd::shared_ptr<V2KIVChatroomClient> V2KIVChatroomSdkExportImpl::getInstance(uint32_t instanceId) {
  return findClient(instanceId);
}

kstd::vector<kstd::shared_ptr<V2KIVChatroomClient>> V2KIVChatroomSdkExportImpl::getInstanceList() {
  if (!initialised_) return {};
  KLOG_APP("[V2KIVChatroomSdkExportImpl::getInstanceList] get all chatroom client");
  const std::vector<Client> clients = listClients();
  kstd::vector<kstd::shared_ptr<V2KIVChatroomClient>> list;
  list.reserve(clients.size());
  for (const Client& client : clients) list.push_back(client);
  return list;
}

void V2KIVChatroomSdkExportImpl::destroyAll() {
  if (!initialised_) return;
  KLOG_APP("[V2KIVChatroomSdkExportImpl::destroyAll] destroy all chatroom client");
  destroyClients(listClients());
}

V2KIVChatroomSdkExportImpl::Client V2KIVChatroomSdkExportImpl::findClient(
    uint32_t instanceId) const {
  std::lock_guard lock(mutex_);
  const auto found = instances_.find(instanceId);
  // The result is a shared pointer of its own, so the client outlives the lock even if another
  // thread erases it from the map.
  return found == instances_.end() ? nullptr : found->second;
}

std::vector<V2KIVChatroomSdkExportImpl::Client> V2KIVChatroomSdkExportImpl::listClients() const {
  std::vector<Client> clients;
  std::lock_guard lock(mutex_);
  for (const auto& [instanceId, client] : instances_) clients.push_back(client);
  return clients;
}

bool V2KIVChatroomSdkExportImpl::destroyClients(const std::vector<Client>& clients) {
  const auto isCaller = [](const Client& client) {
    return isOnInstanceThread(client->getInstanceId());
  };
  // All clients are checked before the first is destroyed. With clients 0, 1 and 2, a call from a
  // thread of instance 1 leaves all three alone.
  if (std::ranges::any_of(clients, isCaller)) {
    KLOG_ERR(
        "[V2KIVChatroomSdkExportImpl::destroyInstance] ignored: an instance cannot be destroyed "
        "from its own callbacks or providers");
    return false;
  }
  for (const Client& client : clients) {
    KLOG_APP(
        "[V2KIVChatroomSdkExportImpl::destroyInstance] destroy chatroom client, instanceId: {0}",
        client->getInstanceId());
    // The client stays in the map until destroy() returns, so its last callbacks can still find it
    // by id. The lock is taken only after that.
    client->destroy();
    std::lock_guard lock(mutex_);
    instances_.erase(client->getInstanceId());
  }
  return true;
}

internal::V2KIVChatroomSdkExport& sdkObject() {
  // Built on the first call; if several threads arrive together, one builds it and the others
  // wait.
  static base::NoDestructor<V2KIVChatroomSdkExportImpl> sdk;
  return *sdk;
}

}  // namespace v2
