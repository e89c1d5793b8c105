#pragma once

#include <cstdint>

// The numbers of the room protocol, as the server knows them.
namespace kiv_test {

inline constexpr uint8_t kUserService = 3;
inline constexpr uint8_t kNotifyService = 4;
inline constexpr uint8_t kMiscService = 6;
inline constexpr uint8_t kRoomService = 13;  // The C interface's requests, and every push.
inline constexpr uint8_t kV2RoomService = 36;

namespace room_command {
inline constexpr uint8_t kEnter = 2;
inline constexpr uint8_t kKicked = 3;
inline constexpr uint8_t kExit = 4;
inline constexpr uint8_t kSendMessage = 6;
inline constexpr uint8_t kMessage = 7;
inline constexpr uint8_t kMembers = 8;
inline constexpr uint8_t kHistory = 9;
inline constexpr uint8_t kSetMemberAttribute = 11;
inline constexpr uint8_t kCloseRoom = 12;
inline constexpr uint8_t kRoomInfo = 13;
inline constexpr uint8_t kUpdateRoomInfo = 14;
inline constexpr uint8_t kUpdateSelf = 15;
inline constexpr uint8_t kMembersByIds = 16;
inline constexpr uint8_t kKickMember = 17;
inline constexpr uint8_t kTempMute = 19;
inline constexpr uint8_t kQueueOffer = 20;
inline constexpr uint8_t kQueuePoll = 21;
inline constexpr uint8_t kQueueList = 22;
inline constexpr uint8_t kQueuePeek = 23;
inline constexpr uint8_t kQueueDrop = 24;
inline constexpr uint8_t kQueueInit = 25;
inline constexpr uint8_t kQueueBatchUpdate = 26;
inline constexpr uint8_t kTempMuteByTag = 30;
inline constexpr uint8_t kMembersByTag = 31;
inline constexpr uint8_t kCountByTag = 32;
inline constexpr uint8_t kUpdateLocation = 33;
inline constexpr uint8_t kUpdateTags = 34;
inline constexpr uint8_t kHighPriorityAck = 35;
inline constexpr uint8_t kHistoryByTags = 36;
inline constexpr uint8_t kMemberPage = 37;
inline constexpr uint8_t kUpdateRole = 38;
inline constexpr uint8_t kBlockMember = 39;
inline constexpr uint8_t kMuteMember = 40;
inline constexpr uint8_t kMemberPageByTag = 41;
inline constexpr uint8_t kDeliveryInfo = 99;
inline constexpr uint8_t kTagsChanged = 101;
}  // namespace room_command

namespace misc_command {
inline constexpr uint8_t kUploadTokens = 1;
inline constexpr uint8_t kUploadLog = 3;
inline constexpr uint8_t kCommitLog = 4;
inline constexpr uint8_t kAntispamInfo = 17;
inline constexpr uint8_t kExpandShortUrl = 22;
inline constexpr uint8_t kServerTime = 23;
}  // namespace misc_command

namespace login_tag {
inline constexpr uint32_t kAppKey = 1;
inline constexpr uint32_t kAccount = 2;
inline constexpr uint32_t kRoomId = 5;
inline constexpr uint32_t kRelogin = 8;
inline constexpr uint32_t kNick = 20;
inline constexpr uint32_t kAvatar = 21;
inline constexpr uint32_t kExtension = 22;
inline constexpr uint32_t kNotifyExtension = 23;
inline constexpr uint32_t kAnonymous = 38;
inline constexpr uint32_t kTags = 39;
inline constexpr uint32_t kNotifyTags = 40;
}  // namespace login_tag

namespace client_tag {
inline constexpr uint32_t kClientType = 3;
inline constexpr uint32_t kToken = 1000;
}  // namespace client_tag

namespace room_tag {
inline constexpr uint32_t kId = 1;
inline constexpr uint32_t kName = 3;
inline constexpr uint32_t kAnnouncement = 4;
inline constexpr uint32_t kLiveUrl = 5;
inline constexpr uint32_t kValid = 9;
inline constexpr uint32_t kExtension = 12;
inline constexpr uint32_t kQueueLevel = 16;
inline constexpr uint32_t kCreator = 100;
inline constexpr uint32_t kOnlineCount = 101;
inline constexpr uint32_t kAllMuted = 102;
}  // namespace room_tag

namespace member_tag {
inline constexpr uint32_t kRoomId = 1;
inline constexpr uint32_t kAccount = 2;
inline constexpr uint32_t kRole = 3;
inline constexpr uint32_t kLevel = 4;
inline constexpr uint32_t kNick = 5;
inline constexpr uint32_t kAvatar = 6;
inline constexpr uint32_t kExtension = 7;
inline constexpr uint32_t kOnline = 8;
inline constexpr uint32_t kEnterTime = 10;
inline constexpr uint32_t kBlocked = 12;
inline constexpr uint32_t kMuted = 13;
inline constexpr uint32_t kValid = 14;
inline constexpr uint32_t kTempMuted = 16;
inline constexpr uint32_t kTempMuteDuration = 17;
inline constexpr uint32_t kTags = 18;
inline constexpr uint32_t kNotifyTags = 19;
}  // namespace member_tag

namespace message_tag {
inline constexpr uint32_t kClientId = 1;
inline constexpr uint32_t kType = 2;
inline constexpr uint32_t kAttachment = 3;
inline constexpr uint32_t kExtension = 4;
inline constexpr uint32_t kResend = 5;
inline constexpr uint32_t kSenderNick = 7;
inline constexpr uint32_t kSenderAvatar = 8;
inline constexpr uint32_t kSenderExtension = 9;
inline constexpr uint32_t kSkipHistory = 12;
inline constexpr uint32_t kText = 13;
inline constexpr uint32_t kTime = 20;
inline constexpr uint32_t kSender = 21;
inline constexpr uint32_t kRoomId = 22;
inline constexpr uint32_t kClientType = 23;
inline constexpr uint32_t kNotifyTags = 31;
inline constexpr uint32_t kReceivers = 37;
}  // namespace message_tag

namespace message_type {
inline constexpr uint64_t kText = 0;
inline constexpr uint64_t kNotification = 5;
inline constexpr uint64_t kTip = 10;
}  // namespace message_type

// The "id" in a notification's attachment.
enum class Notice {
  kEntered = 301,
  kExited = 302,
  kBlocked = 303,
  kUnblocked = 304,
  kMuted = 305,
  kUnmuted = 306,
  kRoomUpdated = 312,
  kKicked = 313,
  kTempMuted = 314,
  kTempUnmuted = 315,
  kMemberUpdated = 316,
  kQueueChanged = 317,
  kQueueBatchChanged = 320,
  kTagMuted = 321,
  kTagUnmuted = 322,
  kRoleUpdated = 326,
};

// The 16-bit form in which service 36 sends a six-digit V2 error code: 102302 travels as 1838.
// Codes of three digits travel as they are.
constexpr uint16_t CompactCode(uint32_t code) {
  if (code < 1000) return static_cast<uint16_t>(code);
  const uint32_t area = code / 1000 - 100;
  return static_cast<uint16_t>((area + (area <= 37 ? 1 : 2)) << 9 | code % 1000);
}

}  // namespace kiv_test
