#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "extension/any.h"
#include "kiv/v2/callbacks.h"
#include "kiv/v2/init_option.h"
#include "kiv/v2/listeners.h"
#include "kiv/v2/storage.h"
#include "kiv_chatroom/v2_impl/attachments/attachment_parser.h"
#include "kiv_chatroom/v2_impl/context/callback_dispatcher.h"
#include "kiv_chatroom/v2_impl/context/link_addresses.h"
#include "kiv_chatroom/v2_impl/context/listener_list.h"
#include "kiv_chatroom/v2_impl/context/message_list_stock.h"
#include "kiv_chatroom/v2_impl/context/recent_ids.h"
#include "kiv_chatroom/v2_impl/protocol/responses.h"

namespace base::core {
class IKivCore;
}
namespace kiv_statistics {
struct StatEventChatroomEnter;
struct StatEventExt;
}  // namespace kiv_statistics
namespace qz_resilix {
class IQZResilixObject;
class IQZResilixService;
}  // namespace qz_resilix

namespace v2 {

class ClientAntispam;
class ProtocolRequest;
class V2KIVChatroomCdnMessagePuller;
class V2KIVChatroomStorage;

// "disconnected", "waiting" and so on.
const char* chatroomStatusText(V2KIVChatroomStatus status);

// Neither in a room nor on the way there.
constexpr bool isIdle(V2KIVChatroomStatus status) {
  return status == V2KIV_CHATROOM_STATUS_DISCONNECTED || status == V2KIV_CHATROOM_STATUS_EXITED;
}

// Where the client stands with its login. Written on the core thread.
struct LoginState {
  // The room has been entered, so a lost link is restored without end.
  std::atomic<bool> loginKeepingState = false;
  // The application asked to leave, or the service kicked the member.
  std::atomic<bool> exitRequested = false;
  // A new login waits for the present link to go down.
  std::atomic<bool> loginAfterDisconnect = false;
  // Attempts since the login began or last succeeded; also the cursor into the link addresses.
  std::atomic<uint32_t> reloginCount = 0;
  // Monotonic milliseconds.
  std::atomic<uint64_t> loginStartTime = 0;
};

// What the client, the services, the storage and the puller of one instance share. The client and
// the services own it; everything else holds it weakly.
//
// Any thread. Its one lock comes before those of the logger, the statistics reporter, the storage
// and the puller, so none of them may be held while calling here. Listeners never run under it:
// notifying only posts.
class V2KIVChatroomContext : public std::enable_shared_from_this<V2KIVChatroomContext> {
 public:
  using StorageScenes = std::map<std::string, V2KIVStorageScene, std::less<>>;

  // The instance's threads must be running.
  V2KIVChatroomContext(uint32_t instanceId, std::weak_ptr<base::core::IKivCore> core,
                       V2KIVInitOption option);
  ~V2KIVChatroomContext();

  uint32_t instanceId() const { return instanceId_; }

  // Lets go of the application's listeners and parsers, which often hold the client in turn, and of
  // the storage and the puller. For the end of the instance: listeners and parsers that come later
  // are let go at once.
  void releaseResources();

  // Threads

  const CallbackDispatcher& dispatcher() const { return dispatcher_; }
  // A list of one default message but for an empty plain attachment, to build a received one in.
  // The core thread.
  kstd::vector<V2KIVChatroomMessage> takeMessageList() { return messageLists_->take(); }
  // Lists taken later have room for texts like those of `message`. The core thread.
  void fitMessageLists(const V2KIVChatroomMessage& message) { messageLists_->fitTo(message); }
  template <typename Callback, typename... Values>
  void invokeCallback(std::string_view name, const Callback& callback, Values&&... values) const {
    dispatcher_.invokeCallback(name, callback, std::forward<Values>(values)...);
  }
  // False once the instance has been destroyed.
  bool postToMiscThread(base::Closure task) const { return miscThread_->PostTask(std::move(task)); }

  // The core and requests

  // Null when the instance has been destroyed.
  std::shared_ptr<base::core::IKivCore> core() const { return core_.lock(); }
  // The same, and with `checkStatus` null unless the room is entered. `failure` is told why.
  std::shared_ptr<base::core::IKivCore> getCore(const V2KIVFailureCallback& failure,
                                                bool checkStatus) const;

  // Sends a request, which ends in exactly one of its callbacks: `onResponse` on the core thread,
  // or `failure` on the callback thread. An exception from `onResponse` counts as a reply that
  // cannot be read. A time-out of 0 is the protocol's own. Once the instance's threads have
  // stopped, neither callback runs.
  template <typename Response>
  void sendWaitablePacket(const ProtocolRequest& request,
                          std::function<void(Response&&)> onResponse, V2KIVFailureCallback failure,
                          bool checkStatus = true, uint64_t timeoutMs = 0) {
    sendRequest(request, readInto(std::move(onResponse)), std::move(failure), checkStatus,
                timeoutMs);
  }
  // The same with `failure` called where it is found: on the core thread, or inside this call.
  template <typename Response>
  void sendWaitablePacket(const ProtocolRequest& request,
                          std::function<void(Response&&)> onResponse, ImmediateFailure failure,
                          bool checkStatus = true, uint64_t timeoutMs = 0) {
    sendRequest(request, readInto(std::move(onResponse)), std::move(failure), checkStatus,
                timeoutMs);
  }
  // Ends a request through the failure callback, of either kind, that it was sent with.
  void failRequest(std::string_view name, const kbase::any& failure, const V2KIVError& error) const;

  // Takes one sample of the service's clock.
  void syncServerTime();

  // Null when there is none.
  std::shared_ptr<qz_resilix::IQZResilixObject> getResilixObject() const;
  std::shared_ptr<qz_resilix::IQZResilixService> getFcsChannel() const;

  // Status and login

  V2KIVChatroomStatus getChatroomStatus() const { return chatroomStatus_; }
  // Tells the core, the listeners and the statistics of a change. Entering makes the storage and
  // the puller, and exiting ends them. Core thread only.
  void setChatroomStatus(V2KIVChatroomStatus status, const kstd::optional<V2KIVError>& error = {});

  LoginState& loginState() { return login_; }
  // Why the last attempt to log in failed.
  kstd::optional<V2KIVError> getLoginError() const;
  void setLoginError(kstd::optional<V2KIVError> error);

  std::shared_ptr<const V2KIVInitOption> getInitOption() const;
  void setInitOption(V2KIVInitOption option);
  // Those of the current enter; defaults before the first. Never null.
  std::shared_ptr<const V2KIVChatroomEnterParams> getEnterParams() const;
  void setEnterParams(V2KIVChatroomEnterParams params);
  std::string getRoomId() const;
  void setRoomId(std::string roomId);

  void setLinkAddresses(std::vector<LinkAddress> addresses);
  // A first login tries each address once, and then there is none; relogins go round.
  std::optional<LinkAddress> getCurrentLinkAddress() const;
  // The milliseconds that the next step of the login may take; 0 when its time is used up.
  uint64_t getDynamicLinkTimeout() const;

  // The room and the own member

  V2KIVChatroomInfo getChatroomInfo() const;
  void setChatroomInfo(V2KIVChatroomInfo info);
  // Applies the fields that are set.
  void updateChatroomInfo(const V2KIVChatroomUpdateParams& params);
  void increaseOnlineUserCount();
  void decreaseOnlineUserCount();
  void setChatroomChatBanned(bool banned);

  V2KIVChatroomMember getSelfMember() const;
  void setSelfMember(V2KIVChatroomMember member);
  void setChatroomTags(kstd::vector<kstd::string> tags);
  bool containsTag(std::string_view tag) const;

  // Storage, content delivery and anti-spam

  // Replaces a scene of the same name.
  void addStorageScene(V2KIVStorageScene scene);
  std::optional<V2KIVStorageScene> getStorageScene(std::string_view name) const;
  StorageScenes getStorageSceneList() const;
  // Null before the room is entered and after it is left.
  std::shared_ptr<V2KIVChatroomStorage> getStorage() const;
  std::shared_ptr<V2KIVChatroomCdnMessagePuller> getCdnMessagePuller() const;
  ClientAntispam& antispam() const { return *antispam_; }

  // Messages

  // Hands the messages that are no repeats to the listeners, in the list that they came in when
  // none was a repeat.
  void onReceiveMessages(kstd::vector<V2KIVChatroomMessage> messages);
  void onReceiveMessages(std::vector<V2KIVChatroomMessage> messages);
  // The same for a batch from content delivery, which is dropped when the exit has overtaken it.
  void onPulledMessages(std::vector<V2KIVChatroomMessage> messages);
  bool isMessageAlreadyReceived(std::string_view clientId) const;
  void recordSentMessage(std::string_view clientId);
  bool isMessageAlreadySent(std::string_view clientId) const;

  using CustomAttachmentParser = kstd::shared_ptr<V2KIVMessageCustomAttachmentParser>;
  void registerCustomAttachmentParser(CustomAttachmentParser parser);
  void unRegisterCustomAttachmentParser(const CustomAttachmentParser& parser);
  // The list of this moment, in the order of registration. Never null.
  std::shared_ptr<const CustomAttachmentParsers> getCustomAttachmentParsers() const;

  // Listeners

  void addChatroomClientListener(V2KIVChatroomClientListener listener);
  void removeChatroomClientListener(const V2KIVChatroomClientListener& listener);
  void addChatroomListener(V2KIVChatroomListener listener);
  void removeChatroomListener(const V2KIVChatroomListener& listener);
  void addChatroomQueueListener(V2KIVChatroomQueueListener listener);
  void removeChatroomQueueListener(const V2KIVChatroomQueueListener& listener);

  // Each tells the listeners' member of the same name.
  void onChatroomKicked(const V2KIVChatroomKickedInfo& info);
  void onChatroomMemberEnter(const V2KIVChatroomMember& member);
  void onChatroomMemberExit(const kstd::string& accountId);
  void onChatroomMemberRoleUpdated(V2KIVChatroomMemberRole previousRole,
                                   const V2KIVChatroomMember& member);
  void onChatroomMemberInfoUpdated(const V2KIVChatroomMember& member);
  void onSelfChatBannedUpdated(bool banned);
  void onSelfTempChatBannedUpdated(bool banned, uint64_t duration);
  void onChatroomInfoUpdated(const V2KIVChatroomInfo& info);
  void onChatroomChatBannedUpdated(bool banned);
  void onMessageRevokedNotification(const kstd::string& clientId, uint64_t messageTime);
  void onChatroomTagsUpdated(const kstd::vector<kstd::string>& tags);
  void onSendMessage(const V2KIVChatroomMessage& message);
  void onChatroomQueueOffered(const V2KIVChatroomQueueElement& element);
  void onChatroomQueuePolled(const V2KIVChatroomQueueElement& element);
  void onChatroomQueueDropped();
  void onChatroomQueuePartCleared(const kstd::vector<V2KIVChatroomQueueElement>& elements);
  void onChatroomQueueBatchUpdated(const kstd::vector<V2KIVChatroomQueueElement>& elements);
  void onChatroomQueueBatchOffered(const kstd::vector<V2KIVChatroomQueueElement>& elements);

 private:
  // Moves the messages that are no repeats to the front, in their order, and records them. Returns
  // how many there are. Under the lock.
  size_t keepFreshMessages(V2KIVChatroomMessage* messages, size_t count);
  void deliverMessages(kstd::vector<V2KIVChatroomMessage> messages);

  using ReplyReader = std::function<void(const kbase::Unpack&, V2KIVChatroomContext&)>;

  template <typename Response>
  static ReplyReader readInto(std::function<void(Response&&)> onResponse) {
    return [onResponse = std::move(onResponse)](const kbase::Unpack& body,
                                                V2KIVChatroomContext& context) {
      onResponse(unpackResponse<Response>(body, context));
    };
  }
  void sendRequest(const ProtocolRequest& request, ReplyReader readReply, kbase::any failure,
                   bool checkStatus, uint64_t timeoutMs);
  std::shared_ptr<base::core::IKivCore> getCoreOrFail(const kbase::any& failure,
                                                      bool checkStatus) const;

  template <typename Field>
  Field read(const Field& field) const {
    std::lock_guard lock(mutex_);
    return field;
  }
  // The old value may hold callables of the application, so it is destroyed without the lock.
  template <typename Field>
  void replace(Field& field, std::type_identity_t<Field> value) {
    std::lock_guard lock(mutex_);
    std::swap(field, value);
  }
  template <typename Listener>
  void remove(ListenerList<Listener>& listeners, const Listener& listener);

  // With the lock held.
  void announceStatus(V2KIVChatroomStatus previous, const kstd::optional<V2KIVError>& error);
  void initStorageAndCdnPuller();
  void recordStatusStatistics(V2KIVChatroomStatus previous,
                              const kstd::optional<V2KIVError>& error);
  void startEnterStatEvent();
  void reportLinkConnectStatistics();
  void startEnterStatExtension();
  void finishEnterStatExtension(const kstd::optional<V2KIVError>& error);
  void finishEnterStatEvent(bool success);
  void addEnterStatExtension(const std::shared_ptr<kiv_statistics::StatEventExt>& extension);

  const uint32_t instanceId_;
  const std::weak_ptr<base::core::IKivCore> core_;
  const CallbackDispatcher dispatcher_;
  const std::shared_ptr<MessageListStock> messageLists_;
  const std::shared_ptr<base::TaskRunner> miscThread_;
  const std::unique_ptr<ClientAntispam> antispam_;
  std::atomic<V2KIVChatroomStatus> chatroomStatus_ = V2KIV_CHATROOM_STATUS_DISCONNECTED;
  LoginState login_;

  // Recursive, because the storage reads its settings while the status change makes it.
  mutable std::recursive_mutex mutex_;
  // These three are replaced whole, so that readers share them without a copy.
  std::shared_ptr<const V2KIVInitOption> initOption_;
  std::shared_ptr<const V2KIVChatroomEnterParams> enterParams_;
  std::shared_ptr<const CustomAttachmentParsers> customAttachmentParsers_;
  std::string roomId_;
  std::vector<LinkAddress> linkAddresses_;
  kstd::optional<V2KIVError> loginError_;
  V2KIVChatroomInfo chatroomInfo_;
  V2KIVChatroomMember selfMember_;
  RecentIds receivedMessageIds_;
  RecentIds sentMessageIds_;
  StorageScenes storageScenes_;
  std::shared_ptr<kiv_statistics::StatEventChatroomEnter> enterStatEvent_;
  std::shared_ptr<kiv_statistics::StatEventExt> enterStatExtension_;
  // The instance has ended, so listeners and parsers are no longer taken.
  bool released_ = false;
  ListenerList<V2KIVChatroomClientListener> chatroomClientListeners_;
  ListenerList<V2KIVChatroomListener> chatroomListeners_;
  ListenerList<V2KIVChatroomQueueListener> chatroomQueueListeners_;
  std::shared_ptr<V2KIVChatroomStorage> storage_;
  std::shared_ptr<V2KIVChatroomCdnMessagePuller> cdnMessagePuller_;
};

}  // namespace v2
