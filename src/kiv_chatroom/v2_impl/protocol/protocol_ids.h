// The services and commands that the V2 interface speaks.
#pragma once

#include <cstdint>

namespace v2 {

namespace service_id {
inline constexpr uint8_t kLink = 1;
inline constexpr uint8_t kNotify = 4;
inline constexpr uint8_t kMisc = 6;
// The room service that both interfaces share. All pushes come from it.
inline constexpr uint8_t kClassicChatroom = 13;
inline constexpr uint8_t kChatroom = 36;
}  // namespace service_id

namespace chatroom_command {
inline constexpr uint8_t kEnter = 2;
inline constexpr uint8_t kExit = 4;
inline constexpr uint8_t kSendMessage = 6;
inline constexpr uint8_t kGetMessageList = 9;
inline constexpr uint8_t kUpdateInfo = 14;
inline constexpr uint8_t kUpdateSelfMember = 15;
inline constexpr uint8_t kGetMembersByIds = 16;
inline constexpr uint8_t kKickMember = 17;
inline constexpr uint8_t kTempChatBanMember = 19;
inline constexpr uint8_t kQueueOffer = 20;
inline constexpr uint8_t kQueuePoll = 21;
inline constexpr uint8_t kQueueList = 22;
inline constexpr uint8_t kQueuePeek = 23;
inline constexpr uint8_t kQueueDrop = 24;
inline constexpr uint8_t kQueueInit = 25;
inline constexpr uint8_t kQueueBatchUpdate = 26;
inline constexpr uint8_t kTempChatBanByTag = 30;
inline constexpr uint8_t kGetMemberCountByTag = 32;
inline constexpr uint8_t kUpdateTags = 34;
inline constexpr uint8_t kGetMessageListByTag = 36;
inline constexpr uint8_t kGetMemberList = 37;
inline constexpr uint8_t kUpdateMemberRole = 38;
inline constexpr uint8_t kBlockMember = 39;
inline constexpr uint8_t kChatBanMember = 40;
inline constexpr uint8_t kGetMemberListByTag = 41;
}  // namespace chatroom_command

namespace classic_command {
inline constexpr uint8_t kKicked = 3;
inline constexpr uint8_t kMessage = 7;
inline constexpr uint8_t kUpdateLocation = 33;
inline constexpr uint8_t kCdnInfo = 99;
inline constexpr uint8_t kTagsUpdated = 101;
}  // namespace classic_command

namespace notify_command {
// Each of these carries a packet of another service.
inline constexpr uint8_t kRelays[] = {1, 2, 10, 11};
}  // namespace notify_command

namespace misc_command {
inline constexpr uint8_t kGetClientAntispamInfo = 17;
inline constexpr uint8_t kShortUrlToOriginal = 22;
inline constexpr uint8_t kGetServerTime = 23;
}  // namespace misc_command

}  // namespace v2
