#include "kiv_chatroom/v2_impl/protocol/room_notifications.h"

#include <algorithm>

#include "kiv/v2/notification.h"
#include "kiv_chatroom/v2_impl/context/context.h"

namespace v2 {
namespace {

using Notification = V2KIVChatroomNotificationAttachment;
using Ban = V2KIVChatroomChatBannedNotificationAttachment;

// How often the own account is among the targets.
auto countSelf(const Notification& notification, const V2KIVChatroomContext& context) {
  return std::ranges::count(notification.targetIds, context.getEnterParams()->accountId);
}

void onMemberEntered(const Notification& notification, V2KIVChatroomContext& context) {
  if (!notification.member) return;
  // The count that came with the entry includes the own member.
  if (notification.member->accountId != context.getEnterParams()->accountId) {
    context.increaseOnlineUserCount();
  }
  context.onChatroomMemberEnter(*notification.member);
}

void onMemberLeft(const Notification& notification, V2KIVChatroomContext& context) {
  if (notification.targetIds.empty()) return;
  context.decreaseOnlineUserCount();
  context.onChatroomMemberExit(notification.targetIds.front());
}

void onMemberChanged(const Notification& notification, V2KIVChatroomContext& context) {
  if (notification.member) context.onChatroomMemberInfoUpdated(*notification.member);
}

void onRoomChanged(const Notification& notification, V2KIVChatroomContext& context) {
  if (!notification.roomInfo) return;
  context.updateChatroomInfo(*notification.roomInfo);
  context.onChatroomInfoUpdated(context.getChatroomInfo());
}

void onTagsChanged(const Notification& notification, V2KIVChatroomContext& context) {
  context.onChatroomTagsUpdated(notification.tags);
}

void onMemberBan(const Ban& ban, V2KIVChatroomContext& context) {
  for (auto count = countSelf(ban, context); count > 0; --count) {
    context.onSelfChatBannedUpdated(ban.chatBanned);
  }
}

void onTempBan(const Ban& ban, V2KIVChatroomContext& context) {
  const auto tell = [&] {
    context.onSelfTempChatBannedUpdated(ban.tempChatBanned,
                                        static_cast<uint64_t>(ban.tempChatBannedDuration));
  };
  if (countSelf(ban, context) > 0) tell();
  if (ban.targetTag && context.containsTag(*ban.targetTag)) tell();
}

void onRoomBan(const Ban& ban, V2KIVChatroomContext& context) {
  context.setChatroomChatBanned(ban.chatBanned);
  context.onChatroomChatBannedUpdated(ban.chatBanned);
}

void onRevoke(const V2KIVChatroomMessageRevokeNotificationAttachment& revoke,
              V2KIVChatroomContext& context) {
  context.onMessageRevokedNotification(revoke.messageClientId,
                                       static_cast<uint64_t>(revoke.messageTime));
}

void onRoleChanged(const V2KIVChatroomMemberRoleUpdateAttachment& change,
                   V2KIVChatroomContext& context) {
  context.onChatroomMemberRoleUpdated(change.previousRole, change.currentMember);
}

// Runs a handler if the notification is of the class that it takes.
template <typename Attachment>
void apply(void (*handler)(const Attachment&, V2KIVChatroomContext&),
           const Notification& notification, V2KIVChatroomContext& context) {
  if (const auto* typed = dynamic_cast<const Attachment*>(&notification)) handler(*typed, context);
}

}  // namespace

void handleRoomNotification(const V2KIVChatroomMessage& message, V2KIVChatroomContext& context) {
  if (message.messageType != V2KIV_MESSAGE_TYPE_NOTIFICATION) return;
  const auto* notification = dynamic_cast<const Notification*>(message.attachment.get());
  if (!notification) return;

  const auto handleWith = [&](auto handler) { apply(handler, *notification, context); };
  switch (notification->type) {
    case V2KIV_CHATROOM_NOTIFICATION_TYPE_MEMBER_ENTER:
      return handleWith(onMemberEntered);
    case V2KIV_CHATROOM_NOTIFICATION_TYPE_MEMBER_EXIT:
    case V2KIV_CHATROOM_NOTIFICATION_TYPE_MEMBER_KICKED:
      return handleWith(onMemberLeft);
    case V2KIV_CHATROOM_NOTIFICATION_TYPE_MEMBER_CHAT_BANNED:
    case V2KIV_CHATROOM_NOTIFICATION_TYPE_MEMBER_CHAT_UNBANNED:
      return handleWith(onMemberBan);
    case V2KIV_CHATROOM_NOTIFICATION_TYPE_ROOM_INFO_UPDATED:
      return handleWith(onRoomChanged);
    case V2KIV_CHATROOM_NOTIFICATION_TYPE_MEMBER_TEMP_CHAT_BANNED:
    case V2KIV_CHATROOM_NOTIFICATION_TYPE_MEMBER_TEMP_CHAT_UNBANNED:
    case V2KIV_CHATROOM_NOTIFICATION_TYPE_TAG_TEMP_CHAT_BANNED:
    case V2KIV_CHATROOM_NOTIFICATION_TYPE_TAG_TEMP_CHAT_UNBANNED:
      return handleWith(onTempBan);
    case V2KIV_CHATROOM_NOTIFICATION_TYPE_MEMBER_INFO_UPDATED:
      return handleWith(onMemberChanged);
    case V2KIV_CHATROOM_NOTIFICATION_TYPE_ROOM_CHAT_BANNED:
    case V2KIV_CHATROOM_NOTIFICATION_TYPE_ROOM_CHAT_UNBANNED:
      return handleWith(onRoomBan);
    case V2KIV_CHATROOM_NOTIFICATION_TYPE_MESSAGE_REVOKED:
      return handleWith(onRevoke);
    case V2KIV_CHATROOM_NOTIFICATION_TYPE_TAGS_UPDATED:
      return handleWith(onTagsChanged);
    case V2KIV_CHATROOM_NOTIFICATION_TYPE_MEMBER_ROLE_UPDATED:
      return handleWith(onRoleChanged);
    case V2KIV_CHATROOM_NOTIFICATION_TYPE_MEMBER_BLOCKED:
    case V2KIV_CHATROOM_NOTIFICATION_TYPE_MEMBER_UNBLOCKED:
    case V2KIV_CHATROOM_NOTIFICATION_TYPE_QUEUE_CHANGED:  // Told while the message was converted.
      return;
  }
}

}  // namespace v2
