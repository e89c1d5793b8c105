// The tags of the records that travel in both directions, or in several packets.
#pragma once

#include <cstdint>

namespace v2 {

namespace room_tag {
enum : uint32_t {
  kRoomId = 1,
  kName = 3,
  kAnnouncement = 4,
  kLiveUrl = 5,
  kValid = 9,
  kServerExtension = 12,
  kQueueLevelMode = 16,
  kCreator = 100,
  kOnlineUserCount = 101,
  kChatBanned = 102,
};
}  // namespace room_tag

namespace member_tag {
enum : uint32_t {
  kRoomId = 1,
  kAccountId = 2,
  kRole = 3,
  kLevel = 4,
  kNick = 5,
  kAvatar = 6,
  kServerExtension = 7,
  kOnline = 8,
  kEnterTime = 10,
  kBlocked = 12,
  kChatBanned = 13,
  kValid = 14,
  kUpdateTime = 15,
  kTempChatBanned = 16,
  kTempChatBannedDuration = 17,
  kTags = 18,
  kNotifyTargetTags = 19,
  kEntries = 20,
};
}  // namespace member_tag

namespace message_tag {
enum : uint32_t {
  kClientId = 1,
  kType = 2,
  kAttachment = 3,
  kServerExtension = 4,
  kResend = 5,
  kUserInfoTimestamp = 6,
  kSenderNick = 7,
  kSenderAvatar = 8,
  kSenderExtension = 9,
  kHasAntispamCustomMessage = 10,
  kAntispamCustomMessage = 11,
  kSkipHistory = 12,
  kText = 13,
  kAntispamBusinessId = 14,
  kClientAntispamHit = 15,
  kAntispamEnabled = 16,
  kCreateTime = 20,
  kSenderId = 21,
  kRoomId = 22,
  kSenderClientType = 23,
  kHighPriority = 25,
  kCallbackExtension = 27,
  kSubType = 28,
  kAntispamCheating = 29,
  kRouteEnvironment = 30,
  kNotifyTargetTags = 31,
  kAntispamExtension = 32,
  kAntispamResult = 33,
  kLocationX = 34,
  kLocationY = 35,
  kLocationZ = 36,
  kReceiverIds = 37,
  kStatistics = 39,
  kRouteEnabled = 100,
};
}  // namespace message_tag

}  // namespace v2
