// The records that the V2 interface sends. Each knows its packet header and writes its own body;
// none checks its values. A record is filled and sent by one thread. Their replies are in
// responses.h, and those of the queue in queue_records.h.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "core_basics/link_frame.h"
#include "core_basics/pack.h"
#include "kiv/v2/enter.h"
#include "kiv/v2/init_option.h"
#include "kiv/v2/member.h"
#include "kiv/v2/message.h"
#include "kiv/v2/room.h"
#include "kiv_chatroom/v2_impl/protocol/protocol_ids.h"

namespace v2 {

// Used as it is, a request with an empty body.
class ProtocolRequest : public kbase::Marshallable {
 public:
  void marshal(kbase::Pack&) const override {}
  void unmarshal(const kbase::Unpack&) final {}

  const base::core::LinkFrame& frame() const { return frame_; }

 protected:
  ProtocolRequest(uint8_t service, uint8_t command) : frame_(service, command) {}

 private:
  base::core::LinkFrame frame_;
};

template <uint8_t kService, uint8_t kCommand>
struct CommandRequest : ProtocolRequest {
  CommandRequest() : ProtocolRequest(kService, kCommand) {}
};

template <uint8_t kCommand>
using ChatroomRequest = CommandRequest<service_id::kChatroom, kCommand>;

// Entering and leaving

struct ChatroomEnterRequest : ChatroomRequest<chatroom_command::kEnter> {
  void marshal(kbase::Pack& pack) const override;

  kstd::string roomId;
  kstd::string token;
  kstd::string loginExtension;
  V2KIVChatroomEnterParams enterParams;
  V2KIVInitOption initOption;
};

using ChatroomExitRequest = ChatroomRequest<chatroom_command::kExit>;

// Messages

struct ChatroomSendMessageRequest : ChatroomRequest<chatroom_command::kSendMessage> {
  ChatroomSendMessageRequest(V2KIVChatroomMessage message, V2KIVChatroomSendMessageParams params)
      : message(std::move(message)), params(std::move(params)) {}

  // Leaves the local path of a file out of the packet, without touching the attachment.
  void marshal(kbase::Pack& pack) const override;

  V2KIVChatroomMessage message;
  V2KIVChatroomSendMessageParams params;
  bool resend = false;
  bool clientAntispamHit = false;
  // In milliseconds.
  uint64_t attachUploadDuration = 0;
  uint64_t apiCallingTime = 0;
  uint64_t sendTime = 0;
};

struct GetChatroomMessageListRequest : ChatroomRequest<chatroom_command::kGetMessageList> {
  void marshal(kbase::Pack& pack) const override;

  V2KIVChatroomMessageListOption option;
};

struct GetChatroomMessageListByTagRequest
    : ChatroomRequest<chatroom_command::kGetMessageListByTag> {
  void marshal(kbase::Pack& pack) const override;

  V2KIVChatroomTagMessageOption option;
};

// The room and the own member

struct UpdateChatroomInfoRequest : ChatroomRequest<chatroom_command::kUpdateInfo> {
  void marshal(kbase::Pack& pack) const override;

  V2KIVChatroomUpdateParams params;
  V2KIVChatroomAntispamConfig antispamConfig;
};

struct UpdateChatroomSelfMemberInfoRequest : ChatroomRequest<chatroom_command::kUpdateSelfMember> {
  void marshal(kbase::Pack& pack) const override;

  V2KIVChatroomSelfMemberUpdateParams params;
  V2KIVChatroomAntispamConfig antispamConfig;
};

struct UpdateChatroomTagsRequest : ChatroomRequest<chatroom_command::kUpdateTags> {
  void marshal(kbase::Pack& pack) const override;

  V2KIVChatroomTagsUpdateParams params;
};

struct UpdateChatroomLocationInfoRequest
    : CommandRequest<service_id::kClassicChatroom, classic_command::kUpdateLocation> {
  void marshal(kbase::Pack& pack) const override;

  V2KIVChatroomLocationConfig locationConfig;
};

// Finding members

struct GetChatroomMemberListRequest : ChatroomRequest<chatroom_command::kGetMemberList> {
  void marshal(kbase::Pack& pack) const override;

  V2KIVChatroomMemberQueryOption option;
};

struct GetChatroomMemberListByTagRequest : ChatroomRequest<chatroom_command::kGetMemberListByTag> {
  void marshal(kbase::Pack& pack) const override;

  V2KIVChatroomTagMemberOption option;
};

struct GetChatroomMemberListByAccountIdsRequest
    : ChatroomRequest<chatroom_command::kGetMembersByIds> {
  void marshal(kbase::Pack& pack) const override;

  kstd::vector<kstd::string> accountIds;
};

struct GetChatroomMemberCountByTagRequest
    : ChatroomRequest<chatroom_command::kGetMemberCountByTag> {
  void marshal(kbase::Pack& pack) const override { pack.push_varstr(tag); }

  kstd::string tag;
};

// Managing members

struct KickChatroomMemberRequest : ChatroomRequest<chatroom_command::kKickMember> {
  void marshal(kbase::Pack& pack) const override;

  kstd::string accountId;
  kstd::string notificationExtension;
};

struct UpdateChatroomMemberRoleRequest : ChatroomRequest<chatroom_command::kUpdateMemberRole> {
  void marshal(kbase::Pack& pack) const override;

  kstd::string accountId;
  V2KIVChatroomMemberRoleUpdateParams params;
};

// Imposes or lifts a lasting restriction.
template <uint8_t kCommand>
struct RestrictMemberRequest : ChatroomRequest<kCommand> {
  void marshal(kbase::Pack& pack) const override {
    pack.push_varstr(accountId).push_uint8(restricted).push_varstr(notificationExtension);
  }

  kstd::string accountId;
  bool restricted = false;
  kstd::string notificationExtension;
};

using SetChatroomMemberBlockedRequest = RestrictMemberRequest<chatroom_command::kBlockMember>;
using SetChatroomMemberChatBannedRequest = RestrictMemberRequest<chatroom_command::kChatBanMember>;

struct SetChatroomMemberTempChatBannedRequest
    : ChatroomRequest<chatroom_command::kTempChatBanMember> {
  void marshal(kbase::Pack& pack) const override;

  kstd::string accountId;
  uint64_t tempChatBannedDuration = 0;
  bool notificationEnabled = true;
  kstd::string notificationExtension;
};

struct SetChatroomTempChatBannedByTagRequest
    : ChatroomRequest<chatroom_command::kTempChatBanByTag> {
  void marshal(kbase::Pack& pack) const override;

  V2KIVChatroomTagTempChatBannedParams params;
};

// The misc service

using GetServerTimeRequest = CommandRequest<service_id::kMisc, misc_command::kGetServerTime>;

struct GetClientAntispamInfoRequest
    : CommandRequest<service_id::kMisc, misc_command::kGetClientAntispamInfo> {
  void marshal(kbase::Pack& pack) const override;
};

struct ShortURL2OriginalRequest
    : CommandRequest<service_id::kMisc, misc_command::kShortUrlToOriginal> {
  void marshal(kbase::Pack& pack) const override;

  kstd::string url;
};

// A packet of the file channel, which packs its own bodies.
struct FcsChannelRequest : ProtocolRequest {
  FcsChannelRequest(uint8_t command, std::string packedBody)
      : ProtocolRequest(service_id::kMisc, command), body(std::move(packedBody)) {}

  void marshal(kbase::Pack& pack) const override { pack.push(body); }

  std::string body;
};

}  // namespace v2
