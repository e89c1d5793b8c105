#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core_basics/global_config.h"
#include "core_basics/guarded.h"
#include "core_basics/repeated_message_excluder.h"
#include "kiv_chatroom/kiv_chatroom_service/chatroom/chatroom_service_interface.h"

namespace kiv_statistics {
struct StatEventChatroomLogin;
struct StatEventMsgSend;
}  // namespace kiv_statistics

namespace kiv_chatroom::service {

class ChatroomCDNBarrage;

// All state that is not marked otherwise belongs to the room's core thread.
class ChatRoomService final : public IChatRoomService {
 public:
  explicit ChatRoomService(int64_t room_id);
  ~ChatRoomService() override;

  // chatroom_service.cpp
  bool OnLoad() override;
  void Init(ChatRoomLogin login) override;
  void SetEnterCallback(ResultCallback<EnterChatRoomParam> callback) override;
  void SetExitCallback(ResultCallback<ExitChatRoomParam> callback) override;
  void SetSendMsgAckCallback(ResultCallback<SendChatRoomMsgAckParam> callback) override;
  void SetReceiveMsgCallback(ResultCallback<ReceiveChatRoomMsgParam> callback) override;
  void SetReceiveMsgsCallback(ResultCallback<ReceiveChatRoomMsgsParam> callback) override;
  void SetTagsChangedCallback(ResultCallback<ReceiveChatRoomTagsChangedParam> callback) override;
  void SetHeartPingTimeoutCallback(ResultCallback<HeartPingTimeoutParam> callback) override;
  void SetLoginProviders(LoginProvider token, LoginProvider extension) override;
  bool IsLocationEnabled() const override { return location_enabled_; }
  int HandlePacket(const LinkFrame& frame, const kbase::Unpack& body) override;
  void OnHeartPingTimeout(const HeartPingTimeoutParam& timeout) const override;

  // chatroom_service_login.cpp
  bool HasLinkAddress() const override { return !addresses_.load().empty(); }
  std::string GetCurrentLinkAddress() const override;
  void NextLinkServer() override;
  void Login() override;
  void ConnectLinkServer() override;
  void OnConnectLink(bool connected) override;
  void Exit() override;

  // chatroom_service_messages.cpp
  void SendChatRoomMsg(Property message) override;
  void AckHighPriorityMsg(const std::string& client_id) override;
  void OnStreamingPacketsTimeout(const std::vector<uint16_t>& serials) override;

  // chatroom_service_requests.cpp
  void GetRoomInfo(const ChatRoomGetInfoRequest& request,
                   ResultCallback<GetChatRoomInfoParam> done) override;
  void UpdateRoomInfo(const UpdateRoomInfoRequest& request, DoneCallback done) override;
  void CloseRoom(const ChatRoomCloseRequest& request, DoneCallback done) override;
  void GetMsgHistory(const ChatRoomGetMsgHistoryRequest& request,
                     ResultCallback<GetMsgHistoryParam> done) override;
  void GetMsgHistoryByTags(const ChatRoomGetMsgHistoryByTagsRequest& request,
                           ResultCallback<GetMsgHistoryParam> done) override;
  void GetMembers(const ChatRoomGetMembersParameters& parameters,
                  ResultCallback<GetMembersParam> done) override;
  void GetMembersByTag(const ChatRoomGetMembersByTagParameters& parameters,
                       ResultCallback<GetMembersParam> done) override;
  void GetTheMembers(const ChatRoomGetTheMembersRequest& request,
                     ResultCallback<GetMembersParam> done) override;
  void QueryMembersCountByTag(const QueryMembersCountByTagRequest& request,
                              ResultCallback<GetMembersCountByTag> done) override;
  void SetMemberAttribute(const ChatRoomSetMemberAttributeParameters& parameters,
                          ResultCallback<SetMemberAttributeParam> done) override;
  void KickMember(const ChatRoomKickMemberRequest& request,
                  ResultCallback<KickChatRoomMemberParam> done) override;
  void TempMute(const ChatRoomTempMuteRequest& request,
                ResultCallback<TempMuteParam> done) override;
  void TempMuteByTag(const ChatRoomTempMuteByTagRequest& request,
                     ResultCallback<TempMuteByTagParam> done) override;
  void UpdateMyRoomRole(const UpdateMyRoomRoleRequest& request, DoneCallback done) override;
  void UpdateLocation(const UpdateLocationParam& parameters, DoneCallback done) override;
  void UpdateTags(const UpdateTagsParam& parameters, DoneCallback done) override;
  void QueueInit(const QueueInitRequest& request, DoneCallback done) override;
  void QueueOffer(const QueueOfferRequest& request, DoneCallback done) override;
  void QueuePoll(const QueuePollRequest& request, ResultCallback<QueuePollParam> done) override;
  void QueueList(const QueueListRequest& request, ResultCallback<QueueListParam> done) override;
  void QueueHeader(const QueueListRequest& request, ResultCallback<QueuePollParam> done) override;
  void QueueDrop(const QueueDropRequest& request, DoneCallback done) override;
  void QueueBatchUpdate(const QueueBatchUpdateRequest& request,
                        ResultCallback<QueueBatchUpdateParam> done) override;

 private:
  struct Callbacks {
    ResultCallback<EnterChatRoomParam> enter;
    ResultCallback<ExitChatRoomParam> exit;
    ResultCallback<SendChatRoomMsgAckParam> send_msg_ack;
    ResultCallback<ReceiveChatRoomMsgParam> receive_msg;
    ResultCallback<ReceiveChatRoomMsgsParam> receive_msgs;
    ResultCallback<ReceiveChatRoomTagsChangedParam> tags_changed;
    ResultCallback<HeartPingTimeoutParam> heart_ping_timeout;
    LoginProvider login_token;
    LoginProvider login_extension;
  };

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
  void Remote_SendChatRoomMsg(ChatRoomMsgRequest message);
  SendEvent StartSendEvent(Property& message) const;
  void HandleSendMsgAck(SendChatRoomMsgAckParam ack);
  void Remote_HighPriorityMsgAck(const std::string& client_id);
  void OnReceiveMsgPush(const kbase::Unpack& body);
  // Takes the messages out of the records.
  void DeliverReceivedMsgs(std::span<ReceiveChatRoomMsgParam> records);
  bool IsRepeated(const Property& message);
  void ReportReceivedMsgsBatch();

  // chatroom_service_requests.cpp
  void OnUpdateMyRoomRoleResponse(const Property& member, int result);

  // chatroom_service.cpp
  void OnTagsChangedPush(const LinkFrame& frame, const kbase::Unpack& body) const;
  void ApplyCdnInfo(const Property& record);

  // Held so that a received message need not look the singleton up.
  const std::shared_ptr<const base::core::GlobalConfig> config_;
  Callbacks callbacks_;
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
