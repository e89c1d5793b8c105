#pragma once

#include <cstdint>

#include "kiv/kstd/optional.h"
#include "kiv/kstd/string.h"
#include "kiv/kstd/vector.h"

// Members, and the arguments of the operations on them. Times and durations pass between the
// application and the service unchanged.
namespace v2 {

enum V2KIVChatroomMemberRole : int32_t {
  V2KIV_CHATROOM_MEMBER_ROLE_NORMAL = 0,
  V2KIV_CHATROOM_MEMBER_ROLE_CREATOR = 1,
  V2KIV_CHATROOM_MEMBER_ROLE_MANAGER = 2,
  V2KIV_CHATROOM_MEMBER_ROLE_GUEST = 3,
  V2KIV_CHATROOM_MEMBER_ROLE_ANONYMOUS_GUEST = 4,
  V2KIV_CHATROOM_MEMBER_ROLE_VIRTUAL = 5,
};

// One of the devices from which a member has entered.
struct V2KIVChatroomEnterInfo {
  kstd::string roomNick;
  kstd::string roomAvatar;
  uint64_t enterTime = 0;
  uint32_t clientType = 0;
};

struct V2KIVChatroomMember {
  kstd::string roomId;
  kstd::string accountId;
  V2KIVChatroomMemberRole memberRole = V2KIV_CHATROOM_MEMBER_ROLE_NORMAL;
  kstd::optional<uint32_t> memberLevel;
  kstd::optional<kstd::string> roomNick;
  kstd::optional<kstd::string> roomAvatar;
  // The application's own data, which the service stores with the member.
  kstd::optional<kstd::string> serverExtension;
  bool isOnline = true;
  bool blocked = false;
  bool chatBanned = false;
  bool tempChatBanned = false;
  uint64_t tempChatBannedDuration = 0;
  kstd::vector<kstd::string> tags;
  // Selects, by their tags, the members who are notified about this one.
  kstd::string notifyTargetTags;
  uint64_t enterTime = 0;
  uint64_t updateTime = 0;
  bool valid = true;
  kstd::vector<V2KIVChatroomEnterInfo> multiEnterInfo;
};

struct V2KIVChatroomMemberQueryOption {
  // Empty for every role.
  kstd::vector<V2KIVChatroomMemberRole> memberRoles;
  bool onlyBlocked = false;
  bool onlyChatBanned = false;
  bool onlyOnline = false;
  // Empty for the first page, then the token of the previous result.
  kstd::string pageToken;
  uint32_t limit = 100;
};

struct V2KIVChatroomTagMemberOption {
  kstd::string tag;
  // Empty for the first page, then the token of the previous result.
  kstd::string pageToken;
  uint32_t limit = 100;
};

struct V2KIVChatroomMemberListResult {
  // Asks for the next page.
  kstd::string pageToken;
  // This is the last page.
  bool finished = false;
  kstd::vector<V2KIVChatroomMember> memberList;
};

struct V2KIVChatroomMemberRoleUpdateParams {
  V2KIVChatroomMemberRole memberRole = V2KIV_CHATROOM_MEMBER_ROLE_NORMAL;
  kstd::optional<uint32_t> memberLevel;
  kstd::optional<kstd::string> notificationExtension;
};

struct V2KIVChatroomTagTempChatBannedParams {
  // The members who carry this tag are banned.
  kstd::string targetTag;
  // Selects the members who are notified.
  kstd::string notifyTargetTags;
  uint64_t duration = 0;
  bool notificationEnabled = true;
  kstd::string notificationExtension;
};

// Absent fields stay as they are.
struct V2KIVChatroomSelfMemberUpdateParams {
  kstd::optional<kstd::string> roomNick;
  kstd::optional<kstd::string> roomAvatar;
  kstd::optional<kstd::string> serverExtension;
  bool notificationEnabled = true;
  kstd::string notificationExtension;
  // Asks the service to keep the change after the member has left.
  bool persistence = false;
};

// Absent fields stay as they are; an empty list removes all tags.
struct V2KIVChatroomTagsUpdateParams {
  kstd::optional<kstd::vector<kstd::string>> tags;
  kstd::optional<kstd::string> notifyTargetTags;
  bool notificationEnabled = true;
  kstd::string notificationExtension;
};

}  // namespace v2
