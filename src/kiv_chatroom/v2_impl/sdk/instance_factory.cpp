/*
 * Builds one instance step by step: the core, its registration and start, the context, the client,
 * the callbacks between them, and last the token, data path and resilience object. createInstance
 * makes the core and hands it to startInstance, and it undoes the work when a std::exception comes
 * out of there. Events travel from the core to the client or the context through the callbacks
 * that connectCore sets, which is why both must exist before it is called.
 */
#include "kiv_chatroom/v2_impl/sdk/instance_factory.h"

#include <exception>
#include <string>

#include "core/runtime/core_registry.h"
#include "core_basics/ntp_clock.h"
#include "kiv_chatroom/v2_impl/client/client.h"
#include "kiv_chatroom/v2_impl/context/instance_threads.h"
#include "kiv_chatroom/v2_impl/protocol/router.h"
#include "resilix/resilix_environment.h"

namespace v2 {
namespace {

using base::core::CoreLine;
using base::core::IAsynCallbackParam;
using base::core::IKivCore;

// The id is captured by value, so the thread callback stays valid after this function returns. It
// also names the core: instance 3 gets chatroom_core_3.
std::shared_ptr<IKivCore> createCore(uint32_t instanceId) {
  base::core::CoreOwnerCallbacks callbacks;
  callbacks.on_start_threads = [instanceId](const auto&, base::core::CoreThreadList& threads) {
    addInstanceThreads(instanceId, threads);
  };
  callbacks.report_disconnect_on_close = true;
  callbacks.fail_requests_without_link = true;
  return base::core::CreateKivCore(CoreLine::kInstance, instanceId,
                                   "chatroom_core_" + std::to_string(instanceId),
                                   std::move(callbacks));
}

// Cleaning the core drops these callbacks, and that comes before the client's end.
void connectCore(IKivCore& core, V2KIVChatroomClientImpl* client,
                 const std::shared_ptr<V2KIVChatroomContext>& context) {
  core.SetNetworkErrorCode(V2KIV_ERROR_CODE_DISCONNECTED);
  core.SetTimeoutCode(V2KIV_ERROR_CODE_PROTOCOL_TIMEOUT);
  core.SetNotLoggedInCode(V2KIV_ERROR_CODE_DISCONNECTED);

  // The client is captured as a raw pointer, so the core does not keep it alive. The callbacks
  // that need the context share its ownership instead.
  core.SetConnectLinkCallback([client](IAsynCallbackParam* result) {
    client->onLinkConnectResult(*static_cast<base::core::ConnectLinkCoreCallbackParam*>(result));
  });
  core.SetDisconnectCallback([client](IAsynCallbackParam*) { client->onDisconnected(); });
  // An idle link gives the best samples of the service's clock.
  core.SetHeartbeatPermission([context] {
    if (NTPClock::GetInstance().ShouldFetch()) context->syncServerTime();
    // The heartbeat is not held back, whether or not the clock was due for a sync.
    return true;
  });
  core.SetPacketHandler([context](const auto& frame, const auto& body, const auto& waiting) {
    return V2KIVChatroomProtocolRouter::waitablePacketRouter(*context, frame, body, waiting);
  });
  core.SetUnmatchedReplyHandler([context](const auto& frame, const auto& body) {
    return V2KIVChatroomProtocolRouter::notifyPacketRouter(*context, frame, body);
  });
}

kstd::shared_ptr<V2KIVChatroomClientImpl> startInstance(const std::shared_ptr<IKivCore>& core,
                                                        const V2KIVInitOption& option) {
  base::core::RegisterKivCore(CoreLine::kInstance, core->GetCoreId(), core);
  core->Init(/*start=*/true, {});
  const auto context = std::make_shared<V2KIVChatroomContext>(core->GetCoreId(), core, option);
  auto client = kstd::make_shared<V2KIVChatroomClientImpl>(context);
  // A null client becomes an exception, so that createInstance cleans up for this case too.
  if (!client) throw std::bad_alloc();

  connectCore(*core, client.get(), context);
  core->SetAppToken(kstd::toStdString(option.appkey), /*clean=*/false);
  core->SetAppDataPath(kstd::toStdString(option.appDataPath));
  // The instance also starts without a resilience object; the core is then given no id for one.
  if (const auto object = qz_resilix::ResilixEnvironment::CreateResilixObject({})) {
    core->SetResilixObjectId(object->GetId());
  }
  return client;
}

}  // namespace

kstd::shared_ptr<V2KIVChatroomClientImpl> createInstance(uint32_t instanceId,
                                                         const V2KIVInitOption& option) {
  const std::shared_ptr<IKivCore> core = createCore(instanceId);
  // Nothing has been registered or started yet, so there is nothing to undo.
  if (!core) return nullptr;
  try {
    return startInstance(core, option);
  } catch (const std::exception& exception) {
    KLOG_ERR("[V2KIVChatroomSdkExportImpl::newInstance] exception: {0}", exception.what());
    // The core is cleaned first and leaves the registry after that, by the same line and id under
    // which startInstance registered it.
    core->Clean();
    base::core::RemoveKivCore(CoreLine::kInstance, instanceId);
    return nullptr;
  }
}

}  // namespace v2
