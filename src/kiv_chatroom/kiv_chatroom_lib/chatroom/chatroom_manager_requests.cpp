#include <optional>
#include <type_traits>
#include <utility>

#include "core_basics/ntp_clock.h"
#include "extension/log/log.h"
#include "kiv_chatroom/kiv_chatroom_lib/chatroom/chatroom_helper.h"
#include "kiv_chatroom/kiv_chatroom_lib/chatroom/chatroom_manager.h"
#include "kiv_chatroom/kiv_chatroom_lib/helper/strict_json.h"
#include "kiv_chatroom/kiv_chatroom_service/room_cores.h"
#include "kiv_chatroom/kiv_chatroom_service/user/user_service.h"

namespace kiv_chatroom {
namespace {

using namespace service;

constexpr int64_t kLocationIntervalMs = 300;

// What the application is told of each kind of result. Lists are written whatever the code is.

RequestOutcome WithJson(const ChatRoomCallbackBaseParam& result, const Json::Value& json) {
  return {result.room_id, result.code, kbase::ToStyledJson(json)};
}

RequestOutcome OnCommonResult(const ChatRoomCallbackBaseParam& result) {
  return {result.room_id, result.code};
}

RequestOutcome OnGetInfoResult(const GetChatRoomInfoParam& result) {
  return WithJson(result, room_info_property_to_json(result.room_info));
}

RequestOutcome OnGetMsgHistoryResult(const GetMsgHistoryParam& result) {
  return {result.room_id, result.code, message_list_to_json(result.messages)};
}

RequestOutcome OnGetMembersResult(const GetMembersParam& result) {
  Json::Value members;
  for (const Property& member : result.members) members.append(member_property_to_json(member));
  return WithJson(result, members);
}

RequestOutcome OnMembersCountResult(const GetMembersCountByTag& result) {
  return {.room_id = result.room_id, .code = result.code, .count = result.count};
}

RequestOutcome OnSetMemberAttributeResult(const SetMemberAttributeParam& result) {
  return WithJson(result, member_property_to_json(result.member));
}

RequestOutcome WithMute(const ChatRoomCallbackBaseParam& result, const char* target_key,
                        const std::string& target, bool muted, int64_t duration) {
  Json::Value mute;
  mute["room_id"] = result.room_id;
  mute[target_key] = target;
  mute["temp_mute"] = muted ? 1 : 0;
  mute["temp_mute_rest_duration"] = duration;
  return WithJson(result, mute);
}

RequestOutcome OnTempMuteResult(const TempMuteParam& result) {
  const auto duration = static_cast<int64_t>(result.duration);
  return WithMute(result, "account_id", result.account, duration > 0, duration);
}

RequestOutcome OnTempMuteByTagResult(const TempMuteByTagParam& result) {
  return WithMute(result, "tags", result.tag, true, static_cast<int32_t>(result.duration));
}

Json::Value ElementToJson(const QueueElement& element) {
  Json::Value json;
  json["key"] = element.key;
  json["value"] = element.value;
  return json;
}

RequestOutcome OnQueueElementResult(const QueuePollParam& result) {
  return WithJson(result, ElementToJson(result.element));
}

RequestOutcome OnQueueListResult(const QueueListParam& result) {
  Json::Value elements;
  for (const QueueElement& element : result.elements) elements.append(ElementToJson(element));
  return WithJson(result, elements);
}

RequestOutcome OnQueueBatchUpdateResult(const QueueBatchUpdateParam& result) {
  return WithJson(result, string_list_to_json(result.keys));
}

// The frame of every request. `request` is empty when the caller's arguments were unreadable.
template <typename Request, typename Result>
void Submit(int64_t room_id, void (IChatRoomService::*send)(const Request&, ResultCallback<Result>),
            const std::type_identity_t<std::optional<Request>>& request,
            RequestOutcome (*on_result)(const Result&), Completion done) {
  const RoomLookup room = GetCoreAndChatRoomService(room_id);
  if (!room.service) return done({room_id, room.code});
  if (!request) return done({room_id, code::kParameterError});
  ((*room.service).*send)(*request, [on_result, done = std::move(done)](const Result& result) {
    done(on_result(result));
  });
}

uint32_t ReadLimit(const Json::Value& query) {
  return static_cast<uint32_t>(Required(query, "limit").asInt());
}

uint64_t ReadOffset(const Json::Value& query) {
  return static_cast<uint64_t>(Required(query, "offset").asInt64());
}

ChatRoomGetMsgHistoryRequest ReadHistoryPage(const Json::Value& query) {
  ChatRoomGetMsgHistoryRequest page{Required(query, "start").asUInt64(), ReadLimit(query),
                                    query["reverse"].asBool()};
  if (const Json::Value& types = query["msgtypes"]; types.isArray()) {
    for (const Json::Value& type : types) page.types.push_back(type.asInt());
  }
  return page;
}

}  // namespace

RoomLookup GetCoreAndChatRoomService(int64_t room_id) {
  const auto core = GetCore(room_id);
  auto room = GetService<IChatRoomService>(core);
  if (!room) return {.code = code::kNoRoom};
  if (!core->IsLoggedIn()) return {.code = code::kNotLoggedIn};
  return {std::move(room), code::kSuccess};
}

void ChatRoomManager::GetInfo(int64_t room_id, Completion done) {
  Submit(room_id, &Room::GetRoomInfo, ChatRoomGetInfoRequest(), OnGetInfoResult, std::move(done));
}

void ChatRoomManager::UpdateRoomInfo(int64_t room_id, Text room_info, Notification notification,
                                     Text options, Completion done) {
  std::optional<UpdateRoomInfoRequest> request;
  const auto fields = json_to_room_info_property(room_info);
  const auto anti_spam = parse_anti_spam_extension(options);
  if (fields && anti_spam) request = {*fields, std::move(notification), *anti_spam};
  Submit(room_id, &Room::UpdateRoomInfo, request, OnCommonResult, std::move(done));
}

void ChatRoomManager::GetMsgHistoryOnline(int64_t room_id, Text query, Completion done) {
  Submit(room_id, &Room::GetMsgHistory, TryParse(query, ReadHistoryPage), OnGetMsgHistoryResult,
         std::move(done));
}

void ChatRoomManager::GetMsgHistoryByTagsOnline(int64_t room_id, Text query, Completion done) {
  const auto read = [](const Json::Value& json) {
    return ChatRoomGetMsgHistoryByTagsRequest{
        ReadHistoryPage(json), Required(json, "tags").asString(), Required(json, "end").asUInt64()};
  };
  Submit(room_id, &Room::GetMsgHistoryByTags, TryParse(query, read), OnGetMsgHistoryResult,
         std::move(done));
}

void ChatRoomManager::GetMembersOnline(int64_t room_id, Text query, Completion done) {
  const auto read = [](const Json::Value& json) {
    return ChatRoomGetMembersParameters{static_cast<uint8_t>(Required(json, "type").asInt()),
                                        ReadOffset(json), ReadLimit(json)};
  };
  Submit(room_id, &Room::GetMembers, TryParse(query, read), OnGetMembersResult, std::move(done));
}

void ChatRoomManager::GetMembersByTagOnline(int64_t room_id, Text query, Completion done) {
  const auto read = [](const Json::Value& json) {
    return ChatRoomGetMembersByTagParameters{Required(json, "tag").asString(), ReadOffset(json),
                                             ReadLimit(json)};
  };
  Submit(room_id, &Room::GetMembersByTag, TryParse(query, read), OnGetMembersResult,
         std::move(done));
}

void ChatRoomManager::GetMembersByIdsOnline(int64_t room_id, Text accounts, Completion done) {
  std::optional<ChatRoomGetTheMembersRequest> request{{json_to_string_list(accounts)}};
  if (request->accounts.empty()) request.reset();
  Submit(room_id, &Room::GetTheMembers, request, OnGetMembersResult, std::move(done));
}

void ChatRoomManager::QueryMembersCountByTag(int64_t room_id, std::string query, Completion done) {
  Submit(room_id, &Room::QueryMembersCountByTag, QueryMembersCountByTagRequest{std::move(query)},
         OnMembersCountResult, std::move(done));
}

void ChatRoomManager::SetMemberAttribute(int64_t room_id, Text attribute, Completion done) {
  const auto read = [](const Json::Value& json) {
    return ChatRoomSetMemberAttributeParameters{
        .account = Required(json, "account_id").asString(),
        .attribute = static_cast<uint32_t>(Required(json, "attribute").asInt()),
        .set = Required(json, "opt").asBool(),
        .notify_ext = json["notify_ext"].asString()};
  };
  Submit(room_id, &Room::SetMemberAttribute, TryParse(attribute, read), OnSetMemberAttributeResult,
         std::move(done));
}

void ChatRoomManager::KickMember(int64_t room_id, ChatRoomKickMemberRequest kick, Completion done) {
  Submit(room_id, &Room::KickMember, std::move(kick), OnCommonResult, std::move(done));
}

void ChatRoomManager::TempMuteMember(int64_t room_id, ChatRoomTempMuteRequest mute,
                                     Completion done) {
  Submit(room_id, &Room::TempMute, std::move(mute), OnTempMuteResult, std::move(done));
}

void ChatRoomManager::TempMuteMemberByTag(int64_t room_id, ChatRoomTempMuteByTagRequest mute,
                                          Completion done) {
  Submit(room_id, &Room::TempMuteByTag, std::move(mute), OnTempMuteByTagResult, std::move(done));
}

void ChatRoomManager::UpdateMyRole(int64_t room_id, Text member, Notification notification,
                                   Text options, Completion done) {
  std::optional<UpdateMyRoomRoleRequest> request;
  if (const auto fields = json_to_member_property(member)) {
    request = {*fields, std::move(notification)};
    const auto read = [](const Json::Value& json) { return json["need_save"].asBool(); };
    request->need_save = TryParse(options, read).value_or(false);
    request->anti_spam = parse_anti_spam_extension(options).value_or(Property());
  }
  Submit(room_id, &Room::UpdateMyRoomRole, request, OnCommonResult, std::move(done));
}

void ChatRoomManager::UpdateTags(int64_t room_id, UpdateTagsParam tags, Completion done) {
  Submit(room_id, &Room::UpdateTags, std::move(tags), OnCommonResult, std::move(done));
}

void ChatRoomManager::UpdateLocation(int64_t room_id, UpdateLocationParam location,
                                     Completion done) {
  const RoomLookup room = GetCoreAndChatRoomService(room_id);
  if (!room.service) return done({room_id, room.code});
  if (!room.service->IsLocationEnabled()) return;

  bool due = false;
  last_location_ms_.Update([&due](std::optional<int64_t>& last) {
    const int64_t now = NTPClock::GetLocalTimetick();
    due = !last || now - *last > kLocationIntervalMs;
    if (due) last = now;
  });
  if (!due) return done({room_id, code::kTooFrequent});

  KLOG_PRO(
      "[chatroom-mgr] real update chatroom location info, x: {0}, y: {1}, z: {2}, distance: {3}",
      location.x, location.y, location.z, location.distance);
  Submit(room_id, &Room::UpdateLocation, location, OnCommonResult, std::move(done));
}

void ChatRoomManager::QueueOffer(int64_t room_id, std::string key, std::string value, Text options,
                                 Completion done) {
  const auto read = [](const Json::Value& json) {
    return QueueOfferRequest{.transient = json["transient"].asBool(),
                             .owner = json["element_accid"].asString()};
  };
  QueueOfferRequest request = TryParse(options, read).value_or(QueueOfferRequest());
  request.key = std::move(key);
  request.value = std::move(value);
  Submit(room_id, &Room::QueueOffer, std::move(request), OnCommonResult, std::move(done));
}

void ChatRoomManager::QueuePoll(int64_t room_id, std::string key, Completion done) {
  Submit(room_id, &Room::QueuePoll, QueuePollRequest{std::move(key)}, OnQueueElementResult,
         std::move(done));
}

void ChatRoomManager::QueueHeader(int64_t room_id, Completion done) {
  Submit(room_id, &Room::QueueHeader, QueueListRequest(), OnQueueElementResult, std::move(done));
}

void ChatRoomManager::QueueList(int64_t room_id, Completion done) {
  Submit(room_id, &Room::QueueList, QueueListRequest(), OnQueueListResult, std::move(done));
}

void ChatRoomManager::QueueDrop(int64_t room_id, Completion done) {
  Submit(room_id, &Room::QueueDrop, QueueDropRequest(), OnCommonResult, std::move(done));
}

void ChatRoomManager::QueueBatchUpdate(int64_t room_id, Text elements, Notification notification,
                                       Completion done) {
  std::optional<QueueBatchUpdateRequest> request{
      {json_to_key_value_map(elements), std::move(notification)}};
  if (request->elements.empty()) request.reset();
  Submit(room_id, &Room::QueueBatchUpdate, request, OnQueueBatchUpdateResult, std::move(done));
}

std::string ChatRoomManager::QueryRobotByAccid(int64_t room_id, const std::string& account) {
  const auto users = GetService<IUserService>(GetCore(room_id));
  return users ? RobotPropertyToJson(users->GetRobotByAccid(account), /*styled=*/true) : "";
}

}  // namespace kiv_chatroom
