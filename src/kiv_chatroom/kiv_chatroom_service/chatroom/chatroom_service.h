#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/basics/global_config.h"
#include "core/basics/guarded.h"
#include "core/basics/repeated_message_excluder.h"
#include "kiv_chatroom/kiv_chatroom_service/chatroom/chatroom_requests.h"
#include "kiv_chatroom/kiv_chatroom_service/chatroom/chatroom_results.h"
#include "kiv_chatroom/kiv_chatroom_service/room_service.h"

namespace kiv_statistics {
struct StatEventChatroomLogin;
struct StatEventMsgSend;
}  // namespace kiv_statistics

namespace kiv_chatroom::service {

class ChatroomCDNBarrage;

// What a room logs in with.
struct ChatRoomLogin {
  Property tags;
  std::vector<std::string> addresses;  // In the order to try them.
  std::string token;
  bool location_enabled = false;
};

// How the service reaches its owner, on the core thread. Any of them may be empty.
struct ChatRoomCallbacks {
  // Replaces `value` when the application has a newer one.
  using Provider = std::function<void(const std::string& app_key, const std::string& account,
                                      std::string& value)>;

  ResultCallback<EnterChatRoomParam> enter;
  ResultCallback<ExitChatRoomParam> exit;
  ResultCallback<SendChatRoomMsgAckParam> send_msg_ack;
  ResultCallback<ReceiveChatRoomMsgParam> receive_msg;
  ResultCallback<ReceiveChatRoomMsgsParam> receive_msgs;
  ResultCallback<ReceiveChatRoomTagsChangedParam> tags_changed;
  ResultCallback<HeartPingTimeoutParam> heart_ping_timeout;  // On the link's thread.
  Provider login_token;
  Provider login_extension;
};

// The client of the chat-room commands for one room: it logs in, sends and receives messages, and
// makes the room, member and queue requests. Its public operations may be called on any thread and
// only post; the work, and all state not marked otherwise, belongs to the room's core thread. Work
// that is still queued or waiting when the room is left gets no answer.
class ChatRoomService final : public RoomService {
 public:
  static constexpr uint8_t kServiceId = service_id::kChatRoom;

  using DoneCallback = ResultCallback<ChatRoomCallbackBaseParam>;

  explicit ChatRoomService(int64_t room_id);
  ~ChatRoomService() override;

  // Set-up: both come before anything is posted.
  void SetCallbacks(ChatRoomCallbacks callbacks) { callbacks_ = std::move(callbacks); }
  void Init(ChatRoomLogin login);

  bool IsLocationEnabled() const { return location_enabled_; }
  bool IsLoggedIn() const;

  // The link addresses. The first is the current one, and the list only ever shrinks.
  bool HasLinkAddress() const { return !addresses_.load().empty(); }
  std::string GetCurrentLinkAddress() const;
  void NextLinkServer();

  // Tries address after address, reporting each step to the enter callback.
  void Login();
  // The same, for a caller on the core thread. The login status has changed when it returns.
  void ConnectLinkServer();
  void Exit();

  void SendChatRoomMsg(Property message);
  void HighPriorityMsgAck(const std::string& client_id);

  void GetInfo(const ChatRoomGetInfoRequest& request, ResultCallback<GetChatRoomInfoParam> done);
  void UpdateRoomInfo(const UpdateRoomInfoRequest& request, DoneCallback done);
  void CloseRoom(const ChatRoomCloseRequest& request, DoneCallback done);
  void GetMsgHistory(const ChatRoomGetMsgHistoryRequest& request,
                     ResultCallback<GetMsgHistoryParam> done);
  void GetMsgHistoryByTags(const ChatRoomGetMsgHistoryByTagsRequest& request,
                           ResultCallback<GetMsgHistoryParam> done);

  void GetMembers(const ChatRoomGetMembersRequest& request, ResultCallback<GetMembersParam> done);
  void GetMembersByTag(const ChatRoomGetMembersByTagRequest& request,
                       ResultCallback<GetMembersParam> done);
  void GetTheMembers(const ChatRoomGetTheMembersRequest& request,
                     ResultCallback<GetMembersParam> done);
  void QueryMembersCountByTag(const QueryMembersCountByTagRequest& request,
                              ResultCallback<GetMembersCountByTag> done);
  void SetMemberAttribute(const ChatRoomSetMemberAttributeRequest& request,
                          ResultCallback<SetMemberAttributeParam> done);
  void KickMember(const ChatRoomKickMemberRequest& request, DoneCallback done);
  void TempMute(const ChatRoomTempMuteRequest& request, ResultCallback<TempMuteParam> done);
  void TempMuteByTag(const ChatRoomTempMuteByTagRequest& request,
                     ResultCallback<TempMuteByTagParam> done);
  void UpdateMyRoomRole(const UpdateMyRoomRoleRequest& request, DoneCallback done);
  void UpdateLocation(const UpdateLocationRequest& request, DoneCallback done);
  void UpdateTags(const UpdateTagsRequest& request, DoneCallback done);

  void QueueInit(const QueueInitRequest& request, DoneCallback done);
  void QueueOffer(const QueueOfferRequest& request, DoneCallback done);
  void QueuePoll(const QueuePollRequest& request, ResultCallback<QueuePollParam> done);
  void QueueList(const QueueListRequest& request, ResultCallback<QueueListParam> done);
  void QueueHeader(const QueueListRequest& request, ResultCallback<QueuePollParam> done);
  void QueueDrop(const QueueDropRequest& request, DoneCallback done);
  void QueueBatchUpdate(const QueueBatchUpdateRequest& request,
                        ResultCallback<QueueBatchUpdateParam> done);

  // What the core reports.
  bool OnLoad() override;
  int HandlePacket(const LinkFrame& frame, const kbase::Unpack& body) override;
  void OnConnectLink(bool connected);
  void OnHeartPingTimeout(const HeartPingTimeoutParam& timeout) const;
  void OnStreamingPacketsTimeout(const std::vector<uint16_t>& serials);

 private:
  // Stands for a sent message until its acknowledgement, and holds its client id.
  using SendEvent = std::shared_ptr<kiv_statistics::StatEventMsgSend>;

  // chatroom_service_login.cpp
  void Remote_Auth();
  void Remote_Exit();
  void FillLoginClientProperty(const base::core::IKivCore& core, Property& client) const;
  void OnLoginResponse(const LinkFrame& frame, const kbase::Unpack& body);
  void OnKicked(const LinkFrame& frame, const kbase::Unpack& body);
  void OnExitResult(const LinkFrame& frame);
  void ReportLinkStep(EnterStep step, LinkFailure failure = LinkFailure::kNone);
  void RunLoginCallback(EnterChatRoomParam& progress);
  void StartLoginEvent();
  void FinishLoginEvent(int result);

  // chatroom_service_messages.cpp
  void Remote_SendChatRoomMsg(Property message);
  SendEvent StartSendEvent(Property& message) const;
  void HandleSendMsgAck(SendChatRoomMsgAckParam ack);
  void OnReceiveMsgPush(const kbase::Unpack& body);
  void DeliverReceivedMsg(ReceiveChatRoomMsgParam received);
  bool IsRepeated(const Property& message);
  void ReportReceivedMsgsBatch();

  void ApplyCdnInfo(const Property& record);

  // Held so that a received message need not look the singleton up.
  const std::shared_ptr<const base::core::GlobalConfig> config_;
  ChatRoomCallbacks callbacks_;
  bool location_enabled_ = false;  // Fixed by Init.

  Property login_tags_;
  std::string account_;
  std::string app_key_;
  std::string token_;
  base::core::Guarded<std::vector<std::string>> addresses_;  // Any thread.
  std::string link_host_;
  uint16_t link_port_ = 0;
  std::shared_ptr<kiv_statistics::StatEventChatroomLogin> login_event_;

  std::map<uint16_t, SendEvent> sent_messages_;  // By serial.
  // The message being handed to the core, which may refuse it before its serial is known.
  SendEvent leaving_message_;
  std::vector<Property> batch_;
  std::optional<base::core::RepeatedMessageExcluder> excluder_;
  std::shared_ptr<ChatroomCDNBarrage> cdn_;
};

}  // namespace kiv_chatroom::service
