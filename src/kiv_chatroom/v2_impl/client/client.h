#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "extension/callback/weak_callback.h"
#include "kiv/v2/client.h"
#include "kiv_chatroom/v2_impl/context/api_trace.h"
#include "kiv_chatroom/v2_impl/context/context.h"
#include "kiv_chatroom/v2_impl/services/chatroom_service.h"
#include "kiv_chatroom/v2_impl/services/queue_service.h"
#include "kiv_chatroom/v2_impl/storage/storage_service.h"

namespace base::core {
struct ConnectLinkCoreCallbackParam;
}

namespace v2 {

struct ChatroomEnterRequest;

// The client of one instance: it takes the instance into a room, keeps it there and takes it out.
//
// enter() checks its arguments on the caller's thread and asks for the link addresses on the misc
// thread. Everything else about the login is decided on the core thread, in the order in which the
// link reports it, so no decision waits for the application or races with another.
//
// Tasks on the instance's threads use the client without owning it. The SDK object therefore keeps
// it until destroy() has stopped those threads; the application may keep it for longer.
class V2KIVChatroomClientImpl final : public V2KIVChatroomClient {
 public:
  explicit V2KIVChatroomClientImpl(std::shared_ptr<V2KIVChatroomContext> context);

  uint32_t getInstanceId() override { return instanceId_; }
  kstd::optional<V2KIVError> updateAppKey(kstd::string appKey) override;
  void enter(kstd::string roomId, V2KIVChatroomEnterParams enterParams,
             V2KIVSuccessCallback<V2KIVChatroomEnterResult> success,
             V2KIVFailureCallback failure) override;
  void exit() override;
  V2KIVChatroomInfo getChatroomInfo() override;
  V2KIVChatroomService* getChatroomService() override { return &chatroomService_; }
  V2KIVStorageService* getStorageService() override { return &storageService_; }
  V2KIVChatroomQueueService* getChatroomQueueService() override { return &queueService_; }
  void addChatroomClientListener(V2KIVChatroomClientListener listener) override;
  void removeChatroomClientListener(V2KIVChatroomClientListener listener) override;

  // The core's reports.
  void onLinkConnectResult(const base::core::ConnectLinkCoreCallbackParam& result);
  void onDisconnected();

  // Leaves the room, then stops the instance's threads once they have run what is queued. Not on
  // one of those threads.
  void destroy();

 private:
  // One call of enter().
  struct EnterCall {
    uint64_t ticket = 0;
    ApiTrace trace;
    kstd::string roomId;
    V2KIVChatroomEnterParams params;
    V2KIVSuccessCallback<V2KIVChatroomEnterResult> success;
    V2KIVFailureCallback failure;
    std::vector<LinkAddress> addresses;
  };

  // Any thread
  bool postToCore(std::function<void()> task) const;
  void cancelEnters() { lastCancelledTicket_ = lastTicket_.load(); }
  bool isCancelled(uint64_t ticket) const { return ticket <= lastCancelledTicket_; }
  void uninitStorage();
  void exitSync();
  void cleanup();

  // Misc thread
  void prepareLogin(const std::shared_ptr<EnterCall>& call);

  // Core thread: the way in
  void login(EnterCall& call);
  void adopt(EnterCall& call);
  void connectLink();
  kstd::optional<V2KIVError> askProviders(ChatroomEnterRequest& request) const;
  void onEnterSuccess(const ChatroomEnterResponse& reply);
  void onEnterFailed(const V2KIVError& error);

  // Core thread: after the link has gone down
  void reloginOrGiveUp(const kstd::optional<V2KIVError>& loginError);
  bool refreshLinkAddresses(const kstd::optional<V2KIVError>& loginError);
  void relogin();
  void giveUp(const V2KIVError& failure, const kstd::optional<V2KIVError>& statusError);

  // Core thread: the way out
  void markExitRequested();
  void leave();
  void doExit();
  void disconnectLink();
  void finishExit(const kstd::optional<V2KIVError>& error);

  const std::shared_ptr<V2KIVChatroomContext> context_;
  const uint32_t instanceId_;
  V2KIVChatroomServiceImpl chatroomService_;
  V2KIVStorageServiceImpl storageService_;
  V2KIVChatroomQueueServiceImpl queueService_;

  // Every enter() draws a ticket, and an exit cancels all drawn so far, wherever their calls are.
  std::atomic<uint64_t> lastTicket_ = 0;
  std::atomic<uint64_t> lastCancelledTicket_ = 0;
  std::atomic<bool> destroyed_ = false;
  std::once_flag destroyOnce_;

  // The rest belongs to the core thread.

  // The enter() that is being served. Its callbacks are kept for relogins.
  uint64_t servedTicket_ = 0;
  V2KIVSuccessCallback<V2KIVChatroomEnterResult> enterSuccessCallback_;
  V2KIVFailureCallback enterFailureCallback_;
  // The link is being closed in order to leave the room.
  bool leaving_ = false;
  // Releases a waiting exitSync().
  std::function<void()> onExited_;
  // Holds what belongs to the present attempt: the outcomes of its requests, its closing and the
  // relogin after it. Every turn of the login cancels them.
  kbase::WeakCallbackFlag weakFlag_;
};

}  // namespace v2
