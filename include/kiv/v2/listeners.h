#pragma once

#include <cstdint>

#include "kiv/kstd/function.h"
#include "kiv/kstd/optional.h"
#include "kiv/kstd/string.h"
#include "kiv/kstd/vector.h"
#include "kiv/v2/enter.h"
#include "kiv/v2/error.h"
#include "kiv/v2/member.h"
#include "kiv/v2/message.h"
#include "kiv/v2/queue.h"
#include "kiv/v2/room.h"

// A listener is a record of callbacks: set those of interest and add the record. Listeners may be
// added in any status, stay across exits and entries, and are called on the instance's callback
// thread in the order in which they were added. One that is added twice is called twice.
//
// To remove a listener, pass the record that was added or a copy of it. Any other record removes
// the first listener that has the same members set. Events that were already on their way are still
// delivered after the removal.
namespace v2 {

struct V2KIVChatroomClientListener {
  // Every change of status, with the error that caused it, if any.
  kstd::function<void(V2KIVChatroomStatus status, kstd::optional<V2KIVError> error)>
      onChatroomStatus;
  // After every login and relogin.
  kstd::function<void()> onChatroomEntered;
  // The instance has left the room and will not log in again by itself.
  kstd::function<void(kstd::optional<V2KIVError> error)> onChatroomExited;
  // The service has removed the own member. No relogin follows.
  kstd::function<void(const V2KIVChatroomKickedInfo& kickedInfo)> onChatroomKicked;
};

struct V2KIVChatroomListener {
  // New messages, notifications included. Recent repeats are left out.
  kstd::function<void(kstd::vector<V2KIVChatroomMessage> messages)> onReceiveMessages;
  kstd::function<void(const V2KIVChatroomMember& member)> onChatroomMemberEnter;
  // A member has left or has been kicked.
  kstd::function<void(kstd::string accountId)> onChatroomMemberExit;
  kstd::function<void(V2KIVChatroomMemberRole previousRole, const V2KIVChatroomMember& member)>
      onChatroomMemberRoleUpdated;
  kstd::function<void(const V2KIVChatroomMember& member)> onChatroomMemberInfoUpdated;
  kstd::function<void(bool chatBanned)> onSelfChatBannedUpdated;
  // The ban names the own account or one of its tags.
  kstd::function<void(bool tempChatBanned, uint64_t tempChatBannedDuration)>
      onSelfTempChatBannedUpdated;
  // The whole information after the change.
  kstd::function<void(const V2KIVChatroomInfo& chatroomInfo)> onChatroomInfoUpdated;
  // The ban of the whole room.
  kstd::function<void(bool chatBanned)> onChatroomChatBannedUpdated;
  kstd::function<void(kstd::string messageClientId, uint64_t messageTime)>
      onMessageRevokedNotification;
  kstd::function<void(kstd::vector<kstd::string> tags)> onChatroomTagsUpdated;
  // A message of this instance has changed its sending state or its upload state.
  kstd::function<void(const V2KIVChatroomMessage& message)> onSendMessage;
};

// Told of changes as they happen, not of those read from the history.
struct V2KIVChatroomQueueListener {
  kstd::function<void(const V2KIVChatroomQueueElement& element)> onChatroomQueueOffered;
  kstd::function<void(const V2KIVChatroomQueueElement& element)> onChatroomQueuePolled;
  kstd::function<void()> onChatroomQueueDropped;
  // The service has removed these elements.
  kstd::function<void(kstd::vector<V2KIVChatroomQueueElement> elements)> onChatroomQueuePartCleared;
  kstd::function<void(kstd::vector<V2KIVChatroomQueueElement> elements)>
      onChatroomQueueBatchUpdated;
  kstd::function<void(kstd::vector<V2KIVChatroomQueueElement> elements)>
      onChatroomQueueBatchOffered;
};

}  // namespace v2
