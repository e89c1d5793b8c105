#include <optional>
#include <type_traits>
#include <utility>

#include "core/basics/ntp_clock.h"
#include "extension/log/log.h"
#include "kiv_chatroom/kiv_chatroom_lib/chatroom/chatroom_helper.h"
#include "kiv_chatroom/kiv_chatroom_lib/chatroom/chatroom_manager.h"
#include "kiv_chatroom/kiv_chatroom_lib/helper/strict_json.h"
#include "kiv_chatroom/kiv_chatroom_service/room_cores.h"
#include "kiv_chatroom/kiv_chatroom_service/user/user_service.h"

namespace kiv_chatroom {
namespace {

using namespace service;
using kbase::ToStyledJson;

constexpr int64_t kLocationIntervalMs = 300;

// What the application is told of each kind of result. Lists are written whatever the code is.

std::string ResultText(const ChatRoomCallbackBaseParam&) { return ""; }

std::string ResultText(const GetChatRoomInfoParam& result) {
  return ToStyledJson(room_info_property_to_json(result.room_info));
}

std::string ResultText(const GetMsgHistoryParam& result) {
  return message_list_to_json(result.messages);
}

std::string ResultText(const GetMembersParam& result) {
  Json::Value members;
  for (const Property& member : result.members) members.append(member_property_to_json(member));
  return ToStyledJson(members);
}

std::string ResultText(const SetMemberAttributeParam& result) {
  return ToStyledJson(member_property_to_json(result.member));
}

std::string MuteText(int64_t room_id, const char* target_key, const std::string& target, bool muted,
                     int64_t duration) {
  Json::Value mute;
  mute["room_id"] = room_id;
  mute[target_key] = target;
  mute["temp_mute"] = muted ? 1 : 0;
  mute["temp_mute_rest_duration"] = duration;
  return ToStyledJson(mute);
}

std::string ResultText(const TempMuteParam& result) {
  const auto duration = static_cast<int64_t>(result.duration);
  return MuteText(result.room_id, "account_id", result.account, duration > 0, duration);
}

std::string ResultText(const TempMuteByTagParam& result) {
  return MuteText(result.room_id, "tags", result.tag, true, static_cast<int32_t>(result.duration));
}

Json::Value ElementToJson(const QueueElement& element) {
  Json::Value json;
  json["key"] = element.key;
  json["value"] = element.value;
  return json;
}

std::string ResultText(const QueuePollParam& result) {
  return ToStyledJson(ElementToJson(result.element));
}

std::string ResultText(const QueueListParam& result) {
  Json::Value elements;
  for (const QueueElement& element : result.elements) elements.append(ElementToJson(element));
  return ToStyledJson(elements);
}

std::string ResultText(const QueueBatchUpdateParam& result) {
  return ToStyledJson(string_list_to_json(result.keys));
}

// The frame of every request. `request` is empty when the caller's arguments were unreadable.
template <typename Request, typename Result>
void Submit(int64_t room_id, void (ChatRoomService::*send)(const Request&, ResultCallback<Result>),
            const std::type_identity_t<std::optional<Request>>& request, Completion done) {
  const RoomLookup room = GetCoreAndChatRoomService(room_id);
  if (!room.service) return done({room_id, room.code});
  if (!request) return done({room_id, code::kParameterError});
  ((*room.service).*send)(*request, [done = std::move(done)](const Result& result) {
    RequestOutcome outcome{result.room_id, result.code, ResultText(result)};
    if constexpr (std::is_same_v<Result, GetMembersCountByTag>) outcome.count = result.count;
    done(outcome);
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
  auto room = GetService<ChatRoomService>(core);
  if (!room) return {.code = code::kNoRoom};
  if (!core->IsLoggedIn()) return {.code = code::kNotLoggedIn};
  return {std::move(room), code::kSuccess};
}

void ChatRoomManager::GetInfo(int64_t room_id, Completion done) {
  Submit(room_id, &Room::GetInfo, EmptyRequest(), std::move(done));
}

void ChatRoomManager::UpdateRoomInfo(int64_t room_id, Text room_info, Notification notification,
                                     Text options, Completion done) {
  std::optional<UpdateRoomInfoRequest> request;
  const auto fields = json_to_room_info_property(room_info);
  const auto anti_spam = parse_anti_spam_extension(options);
  if (fields && anti_spam) request = {*fields, std::move(notification), *anti_spam};
  Submit(room_id, &Room::UpdateRoomInfo, request, std::move(done));
}

void ChatRoomManager::GetMsgHistoryOnline(int64_t room_id, Text query, Completion done) {
  Submit(room_id, &Room::GetMsgHistory, TryParse(query, ReadHistoryPage), std::move(done));
}

void ChatRoomManager::GetMsgHistoryByTagsOnline(int64_t room_id, Text query, Completion done) {
  const auto read = [](const Json::Value& json) {
    return ChatRoomGetMsgHistoryByTagsRequest{
        ReadHistoryPage(json), Required(json, "tags").asString(), Required(json, "end").asUInt64()};
  };
  Submit(room_id, &Room::GetMsgHistoryByTags, TryParse(query, read), std::move(done));
}

void ChatRoomManager::GetMembersOnline(int64_t room_id, Text query, Completion done) {
  const auto read = [](const Json::Value& json) {
    return ChatRoomGetMembersRequest{static_cast<uint8_t>(Required(json, "type").asInt()),
                                     ReadOffset(json), ReadLimit(json)};
  };
  Submit(room_id, &Room::GetMembers, TryParse(query, read), std::move(done));
}

void ChatRoomManager::GetMembersByTagOnline(int64_t room_id, Text query, Completion done) {
  const auto read = [](const Json::Value& json) {
    return ChatRoomGetMembersByTagRequest{Required(json, "tag").asString(), ReadOffset(json),
                                          ReadLimit(json)};
  };
  Submit(room_id, &Room::GetMembersByTag, TryParse(query, read), std::move(done));
}

void ChatRoomManager::GetMembersByIdsOnline(int64_t room_id, Text accounts, Completion done) {
  std::optional<ChatRoomGetTheMembersRequest> request{{json_to_string_list(accounts)}};
  if (request->accounts.empty()) request.reset();
  Submit(room_id, &Room::GetTheMembers, request, std::move(done));
}

void ChatRoomManager::QueryMembersCountByTag(int64_t room_id, std::string query, Completion done) {
  Submit(room_id, &Room::QueryMembersCountByTag, TextRequest{std::move(query)}, std::move(done));
}

void ChatRoomManager::SetMemberAttribute(int64_t room_id, Text attribute, Completion done) {
  const auto read = [](const Json::Value& json) {
    return ChatRoomSetMemberAttributeRequest{
        .account = Required(json, "account_id").asString(),
        .attribute = static_cast<uint32_t>(Required(json, "attribute").asInt()),
        .set = Required(json, "opt").asBool(),
        .notify_ext = json["notify_ext"].asString()};
  };
  Submit(room_id, &Room::SetMemberAttribute, TryParse(attribute, read), std::move(done));
}

void ChatRoomManager::KickMember(int64_t room_id, ChatRoomKickMemberRequest kick, Completion done) {
  Submit(room_id, &Room::KickMember, std::move(kick), std::move(done));
}

void ChatRoomManager::TempMuteMember(int64_t room_id, ChatRoomTempMuteRequest mute,
                                     Completion done) {
  Submit(room_id, &Room::TempMute, std::move(mute), std::move(done));
}

void ChatRoomManager::TempMuteMemberByTag(int64_t room_id, ChatRoomTempMuteByTagRequest mute,
                                          Completion done) {
  Submit(room_id, &Room::TempMuteByTag, std::move(mute), std::move(done));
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
  Submit(room_id, &Room::UpdateMyRoomRole, request, std::move(done));
}

void ChatRoomManager::UpdateTags(int64_t room_id, UpdateTagsRequest tags, Completion done) {
  Submit(room_id, &Room::UpdateTags, std::move(tags), std::move(done));
}

void ChatRoomManager::UpdateLocation(int64_t room_id, UpdateLocationRequest location,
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
  Submit(room_id, &Room::UpdateLocation, location, std::move(done));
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
  Submit(room_id, &Room::QueueOffer, std::move(request), std::move(done));
}

void ChatRoomManager::QueuePoll(int64_t room_id, std::string key, Completion done) {
  Submit(room_id, &Room::QueuePoll, TextRequest{std::move(key)}, std::move(done));
}

void ChatRoomManager::QueueHeader(int64_t room_id, Completion done) {
  Submit(room_id, &Room::QueueHeader, EmptyRequest(), std::move(done));
}

void ChatRoomManager::QueueList(int64_t room_id, Completion done) {
  Submit(room_id, &Room::QueueList, EmptyRequest(), std::move(done));
}

void ChatRoomManager::QueueDrop(int64_t room_id, Completion done) {
  Submit(room_id, &Room::QueueDrop, EmptyRequest(), std::move(done));
}

void ChatRoomManager::QueueBatchUpdate(int64_t room_id, Text elements, Notification notification,
                                       Completion done) {
  std::optional<QueueBatchUpdateRequest> request{
      {json_to_key_value_map(elements), std::move(notification)}};
  if (request->elements.empty()) request.reset();
  Submit(room_id, &Room::QueueBatchUpdate, request, std::move(done));
}

std::string ChatRoomManager::QueryRobotByAccid(int64_t room_id, const std::string& account) {
  const auto users = GetService<UserService>(GetCore(room_id));
  return users ? RobotPropertyToJson(users->GetRobotByAccid(account), /*styled=*/true) : "";
}

}  // namespace kiv_chatroom
