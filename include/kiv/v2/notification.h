#pragma once

#include <cstdint>

#include "kiv/kstd/optional.h"
#include "kiv/kstd/string.h"
#include "kiv/kstd/vector.h"
#include "kiv/v2/attachment.h"
#include "kiv/v2/member.h"
#include "kiv/v2/queue.h"
#include "kiv/v2/room.h"
#include "kiv/v2/visibility.h"

// The attachments of notification messages, through which the service tells what happens in a
// room. Most notifications also raise an event of listeners.h, which is easier to use.
namespace v2 {

// The comments name the class of the attachment where it is not the base class.
enum V2KIVChatroomNotificationType : int32_t {
  V2KIV_CHATROOM_NOTIFICATION_TYPE_MEMBER_ENTER = 0,  // MemberEnter
  V2KIV_CHATROOM_NOTIFICATION_TYPE_MEMBER_EXIT = 1,
  V2KIV_CHATROOM_NOTIFICATION_TYPE_MEMBER_BLOCKED = 2,
  V2KIV_CHATROOM_NOTIFICATION_TYPE_MEMBER_UNBLOCKED = 3,
  V2KIV_CHATROOM_NOTIFICATION_TYPE_MEMBER_CHAT_BANNED = 4,    // ChatBanned
  V2KIV_CHATROOM_NOTIFICATION_TYPE_MEMBER_CHAT_UNBANNED = 5,  // ChatBanned
  V2KIV_CHATROOM_NOTIFICATION_TYPE_ROOM_INFO_UPDATED = 6,
  V2KIV_CHATROOM_NOTIFICATION_TYPE_MEMBER_KICKED = 7,
  V2KIV_CHATROOM_NOTIFICATION_TYPE_MEMBER_TEMP_CHAT_BANNED = 8,    // ChatBanned
  V2KIV_CHATROOM_NOTIFICATION_TYPE_MEMBER_TEMP_CHAT_UNBANNED = 9,  // ChatBanned
  V2KIV_CHATROOM_NOTIFICATION_TYPE_MEMBER_INFO_UPDATED = 10,
  V2KIV_CHATROOM_NOTIFICATION_TYPE_QUEUE_CHANGED = 11,           // Queue
  V2KIV_CHATROOM_NOTIFICATION_TYPE_ROOM_CHAT_BANNED = 12,        // ChatBanned
  V2KIV_CHATROOM_NOTIFICATION_TYPE_ROOM_CHAT_UNBANNED = 13,      // ChatBanned
  V2KIV_CHATROOM_NOTIFICATION_TYPE_TAG_TEMP_CHAT_BANNED = 14,    // ChatBanned
  V2KIV_CHATROOM_NOTIFICATION_TYPE_TAG_TEMP_CHAT_UNBANNED = 15,  // ChatBanned
  V2KIV_CHATROOM_NOTIFICATION_TYPE_MESSAGE_REVOKED = 16,         // MessageRevoke
  V2KIV_CHATROOM_NOTIFICATION_TYPE_TAGS_UPDATED = 17,
  V2KIV_CHATROOM_NOTIFICATION_TYPE_MEMBER_ROLE_UPDATED = 18,  // MemberRoleUpdate
};

struct KIV_V2_PUBLIC V2KIVChatroomNotificationAttachment : V2KIVMessageAttachment {
  V2KIVChatroomNotificationAttachment() {
    attachmentType = V2KIV_MESSAGE_ATTACHMENT_TYPE_CHATROOM_NOTIFICATION;
  }

  V2KIVChatroomNotificationType type = V2KIV_CHATROOM_NOTIFICATION_TYPE_MEMBER_ENTER;
  // Whom it concerns: some members, or all who carry a tag.
  kstd::vector<kstd::string> targetIds;
  kstd::vector<kstd::string> targetNicks;
  kstd::optional<kstd::string> targetTag;
  // Who caused it, and the data that they passed along.
  kstd::string operatorId;
  kstd::string operatorNick;
  kstd::optional<kstd::string> notificationExtension;
  kstd::vector<kstd::string> tags;
  // The change to the room and the member concerned, when the notification carries them.
  kstd::optional<V2KIVChatroomUpdateParams> roomInfo;
  kstd::optional<V2KIVChatroomMember> member;
};

struct KIV_V2_PUBLIC V2KIVChatroomMessageRevokeNotificationAttachment
    : V2KIVChatroomNotificationAttachment {
  V2KIVChatroomMessageRevokeNotificationAttachment() {
    attachmentType = V2KIV_MESSAGE_ATTACHMENT_TYPE_CHATROOM_MESSAGE_REVOKE;
  }

  kstd::string messageClientId;
  int64_t messageTime = 0;
};

struct KIV_V2_PUBLIC V2KIVChatroomQueueNotificationAttachment
    : V2KIVChatroomNotificationAttachment {
  V2KIVChatroomQueueNotificationAttachment() {
    attachmentType = V2KIV_MESSAGE_ATTACHMENT_TYPE_CHATROOM_QUEUE;
  }

  kstd::vector<V2KIVChatroomQueueElement> elements;
  V2KIVChatroomQueueChangeType queueChangeType = V2KIV_CHATROOM_QUEUE_CHANGE_TYPE_UNKNOWN;
};

// A lasting ban sets the first field, a temporary one the other two.
struct KIV_V2_PUBLIC V2KIVChatroomChatBannedNotificationAttachment
    : V2KIVChatroomNotificationAttachment {
  V2KIVChatroomChatBannedNotificationAttachment() {
    attachmentType = V2KIV_MESSAGE_ATTACHMENT_TYPE_CHATROOM_CHAT_BANNED;
  }

  bool chatBanned = false;
  bool tempChatBanned = false;
  int64_t tempChatBannedDuration = 0;
};

// The bans under which the member enters.
struct KIV_V2_PUBLIC V2KIVChatroomMemberEnterNotificationAttachment
    : V2KIVChatroomNotificationAttachment {
  V2KIVChatroomMemberEnterNotificationAttachment() {
    attachmentType = V2KIV_MESSAGE_ATTACHMENT_TYPE_CHATROOM_MEMBER_ENTER;
  }

  bool chatBanned = false;
  bool tempChatBanned = false;
  int64_t tempChatBannedDuration = 0;
};

struct KIV_V2_PUBLIC V2KIVChatroomMemberRoleUpdateAttachment : V2KIVChatroomNotificationAttachment {
  V2KIVChatroomMemberRoleUpdateAttachment() {
    attachmentType = V2KIV_MESSAGE_ATTACHMENT_TYPE_CHATROOM_MEMBER_ROLE_UPDATE;
  }

  V2KIVChatroomMemberRole previousRole = V2KIV_CHATROOM_MEMBER_ROLE_NORMAL;
  V2KIVChatroomMember currentMember;
};

}  // namespace v2
