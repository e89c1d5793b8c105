#include "kiv_chatroom/v2_impl/protocol/requests.h"

#include "kiv_chatroom/v2_impl/protocol/protocol_json.h"
#include "kiv_chatroom/v2_impl/protocol/record_tags.h"
#include "kiv_chatroom/v2_impl/protocol/tag_writer.h"

namespace v2 {
namespace {

template <typename Enum>
std::string joinNumbers(const kstd::vector<Enum>& values) {
  std::string text;
  for (const int32_t value : values) {
    if (!text.empty()) text += ',';
    text += std::to_string(value);
  }
  return text;
}

void writeAntispamConfig(const V2KIVChatroomAntispamConfig& config, kbase::Pack& pack) {
  constexpr uint32_t kBusinessId = 1;
  TagWriter().text(kBusinessId, config.antispamBusinessId).writeTo(pack);
}

}  // namespace

void GetChatroomMessageListRequest::marshal(kbase::Pack& pack) const {
  pack.push_uint64(option.beginTime)
      .push_uint32(option.limit)
      .push_uint8(option.direction == V2KIV_QUERY_DIRECTION_ASC)
      .push_varint(static_cast<uint32_t>(option.messageTypes.size()));
  for (const int64_t type : option.messageTypes) pack.push_uint64(static_cast<uint64_t>(type));
}

void GetChatroomMessageListByTagRequest::marshal(kbase::Pack& pack) const {
  enum : uint32_t { kTags = 1, kTypes, kBeginTime, kEndTime, kLimit, kNewestFirst };
  TagWriter tags;
  if (!option.messageTypes.empty()) tags.text(kTypes, "[" + joinNumbers(option.messageTypes) + "]");
  tags.text(kTags, toJsonArrayString(option.tags))
      .number(kBeginTime, option.beginTime)
      .number(kEndTime, option.endTime)
      .number(kLimit, option.limit)
      .flag(kNewestFirst, option.direction != V2KIV_QUERY_DIRECTION_ASC)
      .writeTo(pack);
}

void UpdateChatroomInfoRequest::marshal(kbase::Pack& pack) const {
  TagWriter()
      .textIfSet(room_tag::kName, params.roomName)
      .textIfSet(room_tag::kAnnouncement, params.announcement)
      .textIfSet(room_tag::kLiveUrl, params.liveUrl)
      .textIfSet(room_tag::kServerExtension, params.serverExtension)
      .writeTo(pack);
  pack.push_uint8(params.notificationEnabled).push_varstr(params.notificationExtension);
  writeAntispamConfig(antispamConfig, pack);
}

void UpdateChatroomSelfMemberInfoRequest::marshal(kbase::Pack& pack) const {
  TagWriter()
      .textIfSet(member_tag::kNick, params.roomNick)
      .textIfSet(member_tag::kAvatar, params.roomAvatar)
      .textIfSet(member_tag::kServerExtension, params.serverExtension)
      .writeTo(pack);
  pack.push_uint8(params.notificationEnabled)
      .push_varstr(params.notificationExtension)
      .push_uint8(params.persistence);
  writeAntispamConfig(antispamConfig, pack);
}

void UpdateChatroomTagsRequest::marshal(kbase::Pack& pack) const {
  enum : uint32_t { kTags = 1, kNotifyTargetTags, kNotify, kNotificationExtension };
  TagWriter tags;
  if (params.tags) tags.text(kTags, toJsonArrayString(*params.tags));
  tags.textIfSet(kNotifyTargetTags, params.notifyTargetTags)
      .flag(kNotify, params.notificationEnabled)
      .text(kNotificationExtension, params.notificationExtension)
      .writeTo(pack);
}

void UpdateChatroomLocationInfoRequest::marshal(kbase::Pack& pack) const {
  enum : uint32_t { kX = 1, kY, kZ, kDistance };
  TagWriter()
      .fraction(kX, locationConfig.locationInfo.x)
      .fraction(kY, locationConfig.locationInfo.y)
      .fraction(kZ, locationConfig.locationInfo.z)
      .fraction(kDistance, locationConfig.distance)
      .writeTo(pack);
}

void GetChatroomMemberListRequest::marshal(kbase::Pack& pack) const {
  enum : uint32_t { kRoles = 1, kOnlyBlocked, kOnlyChatBanned, kOnlyOnline, kPageToken, kLimit };
  TagWriter()
      .textIfAny(kRoles, joinNumbers(option.memberRoles))
      .flag(kOnlyBlocked, option.onlyBlocked)
      .flag(kOnlyChatBanned, option.onlyChatBanned)
      .flag(kOnlyOnline, option.onlyOnline)
      .text(kPageToken, option.pageToken)
      .number(kLimit, option.limit)
      .writeTo(pack);
}

void GetChatroomMemberListByTagRequest::marshal(kbase::Pack& pack) const {
  enum : uint32_t { kTag = 1, kPageToken, kLimit };
  TagWriter()
      .text(kTag, option.tag)
      .text(kPageToken, option.pageToken)
      .number(kLimit, option.limit)
      .writeTo(pack);
}

void GetChatroomMemberListByAccountIdsRequest::marshal(kbase::Pack& pack) const {
  pack.push_varint(static_cast<uint32_t>(accountIds.size()));
  for (const kstd::string& accountId : accountIds) pack.push_varstr(accountId);
}

void KickChatroomMemberRequest::marshal(kbase::Pack& pack) const {
  pack.push_varstr(accountId).push_varstr(notificationExtension);
}

void UpdateChatroomMemberRoleRequest::marshal(kbase::Pack& pack) const {
  enum : uint32_t { kAccountId = 1, kRole, kLevel, kNotificationExtension };
  TagWriter tags;
  if (params.memberLevel) tags.number(kLevel, *params.memberLevel);
  tags.text(kAccountId, accountId)
      .text(kRole, std::to_string(int32_t{params.memberRole}))
      .textIfSet(kNotificationExtension, params.notificationExtension)
      .writeTo(pack);
}

void SetChatroomMemberTempChatBannedRequest::marshal(kbase::Pack& pack) const {
  pack.push_varstr(accountId)
      .push_uint64(tempChatBannedDuration)
      .push_uint8(notificationEnabled)
      .push_varstr(notificationExtension);
}

void SetChatroomTempChatBannedByTagRequest::marshal(kbase::Pack& pack) const {
  enum : uint32_t { kTargetTag = 1, kDuration, kNotify, kNotificationExtension, kNotifyTargetTags };
  TagWriter()
      .text(kTargetTag, params.targetTag)
      .number(kDuration, params.duration)
      .flag(kNotify, params.notificationEnabled)
      .text(kNotificationExtension, params.notificationExtension)
      .text(kNotifyTargetTags, params.notifyTargetTags)
      .writeTo(pack);
}

void GetClientAntispamInfoRequest::marshal(kbase::Pack& pack) const {
  // Claiming to hold no version yet makes the service answer with its current one.
  constexpr uint32_t kHeldVersion = 1;
  TagWriter().number(kHeldVersion, 0).writeTo(pack);
}

void ShortURL2OriginalRequest::marshal(kbase::Pack& pack) const {
  constexpr uint32_t kShortUrl = 0;
  TagWriter().text(kShortUrl, url).writeTo(pack);
}

}  // namespace v2
