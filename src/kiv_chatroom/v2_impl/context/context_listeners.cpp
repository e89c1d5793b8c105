#include "kiv_chatroom/v2_impl/context/context.h"

namespace v2 {

template <typename Listener>
void V2KIVChatroomContext::remove(ListenerList<Listener>& listeners, const Listener& listener) {
  std::unique_lock lock(mutex_);
  const std::optional<Listener> removed = listeners.take(listener);
  lock.unlock();
}

void V2KIVChatroomContext::addChatroomClientListener(V2KIVChatroomClientListener listener) {
  std::lock_guard lock(mutex_);
  if (!released_) chatroomClientListeners_.add(std::move(listener));
}

void V2KIVChatroomContext::removeChatroomClientListener(
    const V2KIVChatroomClientListener& listener) {
  remove(chatroomClientListeners_, listener);
}

void V2KIVChatroomContext::addChatroomListener(V2KIVChatroomListener listener) {
  std::lock_guard lock(mutex_);
  if (!released_) chatroomListeners_.add(std::move(listener));
}

void V2KIVChatroomContext::removeChatroomListener(const V2KIVChatroomListener& listener) {
  remove(chatroomListeners_, listener);
}

void V2KIVChatroomContext::addChatroomQueueListener(V2KIVChatroomQueueListener listener) {
  std::lock_guard lock(mutex_);
  if (!released_) chatroomQueueListeners_.add(std::move(listener));
}

void V2KIVChatroomContext::removeChatroomQueueListener(const V2KIVChatroomQueueListener& listener) {
  remove(chatroomQueueListeners_, listener);
}

// Tells a list's listeners of an event, which the log names "<list>::<member>".
#define NOTIFY(list, member, ...)              \
  std::lock_guard lock(mutex_);                \
  list.notify(dispatcher_, #list "::" #member, \
              &decltype(list)::value_type::member __VA_OPT__(, ) __VA_ARGS__)

void V2KIVChatroomContext::onChatroomKicked(const V2KIVChatroomKickedInfo& info) {
  NOTIFY(chatroomClientListeners_, onChatroomKicked, info);
}

void V2KIVChatroomContext::onChatroomMemberEnter(const V2KIVChatroomMember& member) {
  NOTIFY(chatroomListeners_, onChatroomMemberEnter, member);
}

void V2KIVChatroomContext::onChatroomMemberExit(const kstd::string& accountId) {
  NOTIFY(chatroomListeners_, onChatroomMemberExit, accountId);
}

void V2KIVChatroomContext::onChatroomMemberRoleUpdated(V2KIVChatroomMemberRole previousRole,
                                                       const V2KIVChatroomMember& member) {
  NOTIFY(chatroomListeners_, onChatroomMemberRoleUpdated, previousRole, member);
}

void V2KIVChatroomContext::onChatroomMemberInfoUpdated(const V2KIVChatroomMember& member) {
  NOTIFY(chatroomListeners_, onChatroomMemberInfoUpdated, member);
}

void V2KIVChatroomContext::onSelfChatBannedUpdated(bool banned) {
  NOTIFY(chatroomListeners_, onSelfChatBannedUpdated, banned);
}

void V2KIVChatroomContext::onSelfTempChatBannedUpdated(bool banned, uint64_t duration) {
  NOTIFY(chatroomListeners_, onSelfTempChatBannedUpdated, banned, duration);
}

void V2KIVChatroomContext::onChatroomInfoUpdated(const V2KIVChatroomInfo& info) {
  NOTIFY(chatroomListeners_, onChatroomInfoUpdated, info);
}

void V2KIVChatroomContext::onChatroomChatBannedUpdated(bool banned) {
  NOTIFY(chatroomListeners_, onChatroomChatBannedUpdated, banned);
}

void V2KIVChatroomContext::onMessageRevokedNotification(const kstd::string& clientId,
                                                        uint64_t messageTime) {
  NOTIFY(chatroomListeners_, onMessageRevokedNotification, clientId, messageTime);
}

void V2KIVChatroomContext::onChatroomTagsUpdated(const kstd::vector<kstd::string>& tags) {
  NOTIFY(chatroomListeners_, onChatroomTagsUpdated, tags);
}

void V2KIVChatroomContext::onSendMessage(const V2KIVChatroomMessage& message) {
  NOTIFY(chatroomListeners_, onSendMessage, message);
}

void V2KIVChatroomContext::onChatroomQueueOffered(const V2KIVChatroomQueueElement& element) {
  NOTIFY(chatroomQueueListeners_, onChatroomQueueOffered, element);
}

void V2KIVChatroomContext::onChatroomQueuePolled(const V2KIVChatroomQueueElement& element) {
  NOTIFY(chatroomQueueListeners_, onChatroomQueuePolled, element);
}

void V2KIVChatroomContext::onChatroomQueueDropped() {
  NOTIFY(chatroomQueueListeners_, onChatroomQueueDropped);
}

void V2KIVChatroomContext::onChatroomQueuePartCleared(
    const kstd::vector<V2KIVChatroomQueueElement>& elements) {
  NOTIFY(chatroomQueueListeners_, onChatroomQueuePartCleared, elements);
}

void V2KIVChatroomContext::onChatroomQueueBatchUpdated(
    const kstd::vector<V2KIVChatroomQueueElement>& elements) {
  NOTIFY(chatroomQueueListeners_, onChatroomQueueBatchUpdated, elements);
}

void V2KIVChatroomContext::onChatroomQueueBatchOffered(
    const kstd::vector<V2KIVChatroomQueueElement>& elements) {
  NOTIFY(chatroomQueueListeners_, onChatroomQueueBatchOffered, elements);
}

#undef NOTIFY

}  // namespace v2
