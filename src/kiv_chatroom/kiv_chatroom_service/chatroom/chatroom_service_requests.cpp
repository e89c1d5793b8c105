#include <utility>

#include "kiv_chatroom/kiv_chatroom_service/chatroom/chatroom_service.h"

namespace kiv_chatroom::service {

void ChatRoomService::GetRoomInfo(const ChatRoomGetInfoRequest& request,
                                  ResultCallback<GetChatRoomInfoParam> done) {
  PostRequest(room_command::kGetInfo, request, std::move(done));
}

void ChatRoomService::UpdateRoomInfo(const UpdateRoomInfoRequest& request, DoneCallback done) {
  PostRequest(room_command::kUpdateRoomInfo, request, std::move(done));
}

void ChatRoomService::CloseRoom(const ChatRoomCloseRequest& request, DoneCallback done) {
  PostRequest(room_command::kClose, request, std::move(done));
}

void ChatRoomService::GetMsgHistory(const ChatRoomGetMsgHistoryRequest& request,
                                    ResultCallback<GetMsgHistoryParam> done) {
  PostRequest(room_command::kGetMsgHistory, request, std::move(done));
}

void ChatRoomService::GetMsgHistoryByTags(const ChatRoomGetMsgHistoryByTagsRequest& request,
                                          ResultCallback<GetMsgHistoryParam> done) {
  PostRequest(room_command::kGetMsgHistoryByTags, request, std::move(done));
}

void ChatRoomService::GetMembers(const ChatRoomGetMembersParameters& parameters,
                                 ResultCallback<GetMembersParam> done) {
  PostRequest(room_command::kGetMembers, ChatRoomGetMembersRequest{parameters}, std::move(done));
}

void ChatRoomService::GetMembersByTag(const ChatRoomGetMembersByTagParameters& parameters,
                                      ResultCallback<GetMembersParam> done) {
  PostRequest(room_command::kGetMembersByTag, ChatRoomGetMembersByTagRequest{parameters},
              std::move(done));
}

void ChatRoomService::GetTheMembers(const ChatRoomGetTheMembersRequest& request,
                                    ResultCallback<GetMembersParam> done) {
  PostRequest(room_command::kGetTheMembers, request, std::move(done));
}

void ChatRoomService::QueryMembersCountByTag(const QueryMembersCountByTagRequest& request,
                                             ResultCallback<GetMembersCountByTag> done) {
  PostRequest(room_command::kQueryMembersCountByTag, request, std::move(done));
}

void ChatRoomService::SetMemberAttribute(const ChatRoomSetMemberAttributeParameters& parameters,
                                         ResultCallback<SetMemberAttributeParam> done) {
  PostRequest(room_command::kSetMemberAttribute, ChatRoomSetMemberAttributeRequest{parameters},
              std::move(done));
}

void ChatRoomService::KickMember(const ChatRoomKickMemberRequest& request,
                                 ResultCallback<KickChatRoomMemberParam> done) {
  PostRequest(room_command::kKickMember, request, std::move(done));
}

void ChatRoomService::TempMute(const ChatRoomTempMuteRequest& request,
                               ResultCallback<TempMuteParam> done) {
  PostRequest(room_command::kTempMute, request, std::move(done),
              {.account = request.account,
               .duration = request.duration,
               .notify = request.notification.wanted,
               .notify_ext = request.notification.ext});
}

void ChatRoomService::TempMuteByTag(const ChatRoomTempMuteByTagRequest& request,
                                    ResultCallback<TempMuteByTagParam> done) {
  PostRequest(room_command::kTempMuteByTag, request, std::move(done), {.tag = request.tag});
}

void ChatRoomService::UpdateMyRoomRole(const UpdateMyRoomRoleRequest& request, DoneCallback done) {
  DoneCallback on_result = [this, member = request.member,
                            done = std::move(done)](const CloseChatRoomParam& result) {
    OnUpdateMyRoomRoleResponse(member, result.code);
    if (done) done(result);
  };
  PostRequest(room_command::kUpdateMyRoomRole, request, std::move(on_result));
}

// A relogin must bring the new extension, or it would put the old one back.
void ChatRoomService::OnUpdateMyRoomRoleResponse(const Property& member, int result) {
  const std::string* ext = member.find(member_tag::kExt);
  if (ext && result == code::kSuccess) login_tags_.put_string(login_tag::kExt, *ext);
}

void ChatRoomService::UpdateLocation(const UpdateLocationParam& parameters, DoneCallback done) {
  PostRequest(room_command::kUpdateLocation, UpdateLocationRequest{parameters}, std::move(done));
}

void ChatRoomService::UpdateTags(const UpdateTagsParam& parameters, DoneCallback done) {
  PostRequest(room_command::kUpdateTags, UpdateTagsRequest{parameters}, std::move(done));
}

void ChatRoomService::QueueInit(const QueueInitRequest& request, DoneCallback done) {
  PostRequest(room_command::kQueueInit, request, std::move(done));
}

void ChatRoomService::QueueOffer(const QueueOfferRequest& request, DoneCallback done) {
  PostRequest(room_command::kQueueOffer, request, std::move(done));
}

void ChatRoomService::QueuePoll(const QueuePollRequest& request,
                                ResultCallback<QueuePollParam> done) {
  PostRequest(room_command::kQueuePoll, request, std::move(done));
}

void ChatRoomService::QueueList(const QueueListRequest& request,
                                ResultCallback<QueueListParam> done) {
  PostRequest(room_command::kQueueList, request, std::move(done));
}

void ChatRoomService::QueueHeader(const QueueListRequest& request,
                                  ResultCallback<QueuePollParam> done) {
  PostRequest(room_command::kQueueHeader, request, std::move(done));
}

void ChatRoomService::QueueDrop(const QueueDropRequest& request, DoneCallback done) {
  PostRequest(room_command::kQueueDrop, request, std::move(done));
}

void ChatRoomService::QueueBatchUpdate(const QueueBatchUpdateRequest& request,
                                       ResultCallback<QueueBatchUpdateParam> done) {
  PostRequest(room_command::kQueueBatchUpdate, request, std::move(done));
}

}  // namespace kiv_chatroom::service
