#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "kiv_chatroom/kiv_chatroom_service/chatroom/chatroom_requests.h"
#include "kiv_chatroom/kiv_chatroom_service/chatroom/chatroom_results.h"
#include "kiv_chatroom/kiv_chatroom_service/room_service.h"

namespace kiv_chatroom::service {

// What a room logs in with.
struct ChatRoomLogin {
  Property tags;
  std::vector<std::string> addresses;  // In the order to try them.
  std::string token;
  bool location_enabled = false;
};

// The client of the chat-room commands for one room: it logs in, sends and receives messages, and
// makes the room, member and queue requests. Operations may be called on any thread, unless they
// say otherwise, and only post to the room's core thread. Work that is still queued or waiting when
// the room is left gets no answer.
class IChatRoomService : public RoomService {
 public:
  static constexpr uint8_t kServiceId = service_id::kChatRoom;

  using DoneCallback = ResultCallback<CloseChatRoomParam>;
  // Replaces `value` when the application has a newer one.
  using LoginProvider = std::function<void(const std::string& app_key, const std::string& account,
                                           std::string& value)>;

  // Set-up, which comes before anything is posted. A callback that is not set is skipped.
  virtual void Init(ChatRoomLogin login) = 0;
  virtual void SetEnterCallback(ResultCallback<EnterChatRoomParam> callback) = 0;
  virtual void SetExitCallback(ResultCallback<ExitChatRoomParam> callback) = 0;
  virtual void SetSendMsgAckCallback(ResultCallback<SendChatRoomMsgAckParam> callback) = 0;
  virtual void SetReceiveMsgCallback(ResultCallback<ReceiveChatRoomMsgParam> callback) = 0;
  virtual void SetReceiveMsgsCallback(ResultCallback<ReceiveChatRoomMsgsParam> callback) = 0;
  virtual void SetTagsChangedCallback(ResultCallback<ReceiveChatRoomTagsChangedParam> callback) = 0;
  // The only one that is called on the link's thread.
  virtual void SetHeartPingTimeoutCallback(ResultCallback<HeartPingTimeoutParam> callback) = 0;
  virtual void SetLoginProviders(LoginProvider token, LoginProvider extension) = 0;

  virtual bool IsLocationEnabled() const = 0;

  // The link addresses. The first is the current one, and the list only ever shrinks.
  virtual bool HasLinkAddress() const = 0;
  virtual std::string GetCurrentLinkAddress() const = 0;
  virtual void NextLinkServer() = 0;

  // Tries address after address, reporting each step to the enter callback.
  virtual void Login() = 0;
  // The same, for a caller on the core thread. The login status has changed when it returns.
  virtual void ConnectLinkServer() = 0;
  virtual void Exit() = 0;

  virtual void SendChatRoomMsg(Property message) = 0;
  virtual void AckHighPriorityMsg(const std::string& client_id) = 0;

  virtual void GetRoomInfo(const ChatRoomGetInfoRequest& request,
                           ResultCallback<GetChatRoomInfoParam> done) = 0;
  virtual void UpdateRoomInfo(const UpdateRoomInfoRequest& request, DoneCallback done) = 0;
  virtual void CloseRoom(const ChatRoomCloseRequest& request, DoneCallback done) = 0;
  virtual void GetMsgHistory(const ChatRoomGetMsgHistoryRequest& request,
                             ResultCallback<GetMsgHistoryParam> done) = 0;
  virtual void GetMsgHistoryByTags(const ChatRoomGetMsgHistoryByTagsRequest& request,
                                   ResultCallback<GetMsgHistoryParam> done) = 0;

  virtual void GetMembers(const ChatRoomGetMembersParameters& parameters,
                          ResultCallback<GetMembersParam> done) = 0;
  virtual void GetMembersByTag(const ChatRoomGetMembersByTagParameters& parameters,
                               ResultCallback<GetMembersParam> done) = 0;
  virtual void GetTheMembers(const ChatRoomGetTheMembersRequest& request,
                             ResultCallback<GetMembersParam> done) = 0;
  virtual void QueryMembersCountByTag(const QueryMembersCountByTagRequest& request,
                                      ResultCallback<GetMembersCountByTag> done) = 0;
  virtual void SetMemberAttribute(const ChatRoomSetMemberAttributeParameters& parameters,
                                  ResultCallback<SetMemberAttributeParam> done) = 0;
  virtual void KickMember(const ChatRoomKickMemberRequest& request,
                          ResultCallback<KickChatRoomMemberParam> done) = 0;
  virtual void TempMute(const ChatRoomTempMuteRequest& request,
                        ResultCallback<TempMuteParam> done) = 0;
  virtual void TempMuteByTag(const ChatRoomTempMuteByTagRequest& request,
                             ResultCallback<TempMuteByTagParam> done) = 0;
  virtual void UpdateMyRoomRole(const UpdateMyRoomRoleRequest& request, DoneCallback done) = 0;
  virtual void UpdateLocation(const UpdateLocationParam& parameters, DoneCallback done) = 0;
  virtual void UpdateTags(const UpdateTagsParam& parameters, DoneCallback done) = 0;

  virtual void QueueInit(const QueueInitRequest& request, DoneCallback done) = 0;
  virtual void QueueOffer(const QueueOfferRequest& request, DoneCallback done) = 0;
  virtual void QueuePoll(const QueuePollRequest& request, ResultCallback<QueuePollParam> done) = 0;
  virtual void QueueList(const QueueListRequest& request, ResultCallback<QueueListParam> done) = 0;
  virtual void QueueHeader(const QueueListRequest& request,
                           ResultCallback<QueuePollParam> done) = 0;
  virtual void QueueDrop(const QueueDropRequest& request, DoneCallback done) = 0;
  virtual void QueueBatchUpdate(const QueueBatchUpdateRequest& request,
                                ResultCallback<QueueBatchUpdateParam> done) = 0;

  // What the core reports: the ping time-out on the link's thread, the others on its own.
  virtual void OnConnectLink(bool connected) = 0;
  virtual void OnHeartPingTimeout(const HeartPingTimeoutParam& timeout) const = 0;
  virtual void OnStreamingPacketsTimeout(const std::vector<uint16_t>& serials) = 0;

 protected:
  explicit IChatRoomService(int64_t room_id) : RoomService(kServiceId, "ChatRoom", room_id) {}
};

}  // namespace kiv_chatroom::service
