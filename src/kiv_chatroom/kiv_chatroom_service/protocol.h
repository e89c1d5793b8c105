// The numbers of the room services' protocol.
#pragma once

#include <cstdint>

namespace kiv_chatroom::service {

namespace service_id {
inline constexpr uint8_t kLink = 1;
inline constexpr uint8_t kUser = 3;
inline constexpr uint8_t kNotify = 4;
inline constexpr uint8_t kMisc = 6;
inline constexpr uint8_t kChatRoom = 13;
}  // namespace service_id

// The result codes that the C interface gives or acts on.
namespace code {
inline constexpr int kSuccess = 200;
inline constexpr int kTemporarilyForbidden = 398;
inline constexpr int kNotExist = 404;
inline constexpr int kTimeout = 408;
inline constexpr int kParameterError = 414;
inline constexpr int kConnectionError = 415;
inline constexpr int kTooFrequent = 416;
inline constexpr int kServerError = 500;
inline constexpr int kConnectFailed = 10001;
inline constexpr int kBadMessage = 10414;
inline constexpr int kRoomUnavailable = 13002;
inline constexpr int kNoRoom = 20000;
inline constexpr int kNotLoggedIn = 20001;
inline constexpr int kAlreadyLoggedIn = 20002;
inline constexpr int kEnterDataCheck = 20003;
}  // namespace code

// What a service's OnPacket answers, unless it passes the packet's result code on.
enum OnPacketResult : int {
  kOnPacketSuccess = 0,
  kOnPacketLinkFrameError = 1,
  kOnPacketCommandNotSupport = 2,
  kOnPacketLocalError = 3,
};

namespace room_command {
inline constexpr uint8_t kAuth = 2;
inline constexpr uint8_t kKicked = 3;
inline constexpr uint8_t kExit = 4;
inline constexpr uint8_t kSendMsg = 6;
inline constexpr uint8_t kReceiveMsg = 7;
inline constexpr uint8_t kGetMembers = 8;
inline constexpr uint8_t kGetMsgHistory = 9;
inline constexpr uint8_t kSetMemberAttribute = 11;
inline constexpr uint8_t kClose = 12;
inline constexpr uint8_t kGetInfo = 13;
inline constexpr uint8_t kUpdateRoomInfo = 14;
inline constexpr uint8_t kUpdateMyRoomRole = 15;
inline constexpr uint8_t kGetTheMembers = 16;
inline constexpr uint8_t kKickMember = 17;
inline constexpr uint8_t kTempMute = 19;
inline constexpr uint8_t kQueueOffer = 20;
inline constexpr uint8_t kQueuePoll = 21;
inline constexpr uint8_t kQueueList = 22;
inline constexpr uint8_t kQueueHeader = 23;
inline constexpr uint8_t kQueueDrop = 24;
inline constexpr uint8_t kQueueInit = 25;
inline constexpr uint8_t kQueueBatchUpdate = 26;
inline constexpr uint8_t kTempMuteByTag = 30;
inline constexpr uint8_t kGetMembersByTag = 31;
inline constexpr uint8_t kQueryMembersCountByTag = 32;
inline constexpr uint8_t kUpdateLocation = 33;
inline constexpr uint8_t kUpdateTags = 34;
inline constexpr uint8_t kHighPriorityMsgAck = 35;
inline constexpr uint8_t kGetMsgHistoryByTags = 36;
inline constexpr uint8_t kCdnInfoChanged = 99;
inline constexpr uint8_t kTagsChanged = 101;
}  // namespace room_command

namespace login_tag {
inline constexpr uint32_t kAppKey = 1;
inline constexpr uint32_t kAccount = 2;
inline constexpr uint32_t kDeviceId = 3;
inline constexpr uint32_t kOpaque = 4;  // Passed on from the enter data.
inline constexpr uint32_t kRoomId = 5;
inline constexpr uint32_t kRelogin = 8;
inline constexpr uint32_t kNick = 20;
inline constexpr uint32_t kAvatar = 21;
inline constexpr uint32_t kExt = 22;
inline constexpr uint32_t kNotifyExt = 23;
inline constexpr uint32_t kSession = 26;
inline constexpr uint32_t kAnonymous = 38;
inline constexpr uint32_t kTags = 39;
inline constexpr uint32_t kNotifyTags = 40;
inline constexpr uint32_t kAuthType = 41;
inline constexpr uint32_t kLoginExt = 42;
inline constexpr uint32_t kLocationX = 43;
inline constexpr uint32_t kLocationY = 44;
inline constexpr uint32_t kLocationZ = 45;
inline constexpr uint32_t kLocationDistance = 46;
inline constexpr uint32_t kAntiSpamBusinessId = 47;
}  // namespace login_tag

// The second record of a login, which describes this client.
namespace client_tag {
inline constexpr uint32_t kClientType = 3;
inline constexpr uint32_t kOs = 4;
inline constexpr uint32_t kMac = 5;
inline constexpr uint32_t kSdkVersion = 6;
inline constexpr uint32_t kEdition = 7;
inline constexpr uint32_t kLoginFlag = 8;
inline constexpr uint32_t kProtocolVersion = 9;
inline constexpr uint32_t kDeviceId = 13;
inline constexpr uint32_t kAppKey = 18;
inline constexpr uint32_t kAccount = 19;
inline constexpr uint32_t kDeviceInfo = 21;
inline constexpr uint32_t kSession = 26;
inline constexpr uint32_t kSdkVersionText = 40;
inline constexpr uint32_t kToken = 1000;
}  // namespace client_tag

// Of the records below, these are the tags that the library itself looks at. The others are only
// carried between the wire and JSON, by the tables of chatroom_helper.cpp.
namespace message_tag {
inline constexpr uint32_t kClientId = 1;
inline constexpr uint32_t kType = 2;
inline constexpr uint32_t kAttach = 3;
inline constexpr uint32_t kResend = 5;
inline constexpr uint32_t kTime = 20;
inline constexpr uint32_t kFrom = 21;
inline constexpr uint32_t kRoomId = 22;
inline constexpr uint32_t kHighPriority = 25;
inline constexpr uint32_t kNeedAck = 38;
inline constexpr uint32_t kClientExtension = 39;
inline constexpr uint32_t kApiCallingTime = 10001;
}  // namespace message_tag

namespace member_tag {
inline constexpr uint32_t kExt = 7;
}  // namespace member_tag

namespace robot_tag {
inline constexpr uint32_t kAccount = 4;
}  // namespace robot_tag

}  // namespace kiv_chatroom::service
