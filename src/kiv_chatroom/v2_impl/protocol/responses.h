// The replies to the records of requests.h. Each kind reads itself from the body of a successful
// reply, on the core thread, and ignores what follows its last field. A body that is too short, or
// a member whose JSON is malformed, throws a std::exception.
#pragma once

#include <cstdint>
#include <functional>

#include "core_basics/pack.h"
#include "kiv/v2/error.h"
#include "kiv/v2/member.h"
#include "kiv/v2/message.h"
#include "kiv/v2/room.h"
#include "kiv_chatroom/v2_impl/utilities/cdn_info.h"

namespace v2 {

class V2KIVChatroomContext;

// A failure callback of the library's own that cannot wait for the callback thread, which the
// application may keep busy.
struct ImmediateFailure {
  std::function<void(const V2KIVError&)> handler;
};

// A response is any type with such a read().
template <typename Response>
Response unpackResponse(const kbase::Unpack& body, V2KIVChatroomContext& context) {
  return Response::read(body, context);
}

struct EmptyResponse {
  static EmptyResponse read(const kbase::Unpack&, V2KIVChatroomContext&) { return {}; }
};

struct NumberResponse {
  static NumberResponse read(const kbase::Unpack& body, V2KIVChatroomContext&) {
    return {body.pop_uint64()};
  }

  uint64_t value = 0;
};

struct MemberResponse {
  static MemberResponse read(const kbase::Unpack& body, V2KIVChatroomContext&);

  V2KIVChatroomMember member;
};

struct MemberListResponse {
  static MemberListResponse read(const kbase::Unpack& body, V2KIVChatroomContext&);

  kstd::vector<V2KIVChatroomMember> members;
};

struct MemberPageResponse {
  static MemberPageResponse read(const kbase::Unpack& body, V2KIVChatroomContext&);

  V2KIVChatroomMemberListResult page;
};

struct MessageListResponse {
  static MessageListResponse read(const kbase::Unpack& body, V2KIVChatroomContext& context);

  kstd::vector<V2KIVChatroomMessage> messages;
};

struct ChatroomEnterResponse {
  static ChatroomEnterResponse read(const kbase::Unpack& body, V2KIVChatroomContext&);

  V2KIVChatroomInfo chatroomInfo;
  V2KIVChatroomMember selfMember;
  V2KIVChatroomCdnInfo cdnInfo;
};

struct ChatroomSendMessageResponse {
  static ChatroomSendMessageResponse read(const kbase::Unpack& body, V2KIVChatroomContext& context);

  // Without a clientAntispamResult, which only the sender knows.
  V2KIVChatroomSendMessageResult result;
};

struct GetClientAntispamInfoResponse {
  static GetClientAntispamInfoResponse read(const kbase::Unpack& body, V2KIVChatroomContext&);

  // The thesaurus comes either as an address with the digest of what lies there, or as its text.
  std::string md5;
  std::string vltUrl;
  std::string rawThesauruses;
};

struct ShortURL2OriginalResponse {
  static ShortURL2OriginalResponse read(const kbase::Unpack& body, V2KIVChatroomContext&);

  kstd::string url;
};

using ChatroomExitResponse = EmptyResponse;
using UpdateChatroomInfoResponse = EmptyResponse;
using UpdateChatroomSelfMemberInfoResponse = EmptyResponse;
using UpdateChatroomTagsResponse = EmptyResponse;
using UpdateChatroomLocationInfoResponse = EmptyResponse;
using KickChatroomMemberResponse = EmptyResponse;
using GetServerTimeResponse = NumberResponse;
using GetChatroomMemberCountByTagResponse = NumberResponse;
using SetChatroomMemberTempChatBannedResponse = NumberResponse;
using SetChatroomTempChatBannedByTagResponse = NumberResponse;
using UpdateChatroomMemberRoleResponse = MemberResponse;
using SetChatroomMemberBlockedResponse = MemberResponse;
using SetChatroomMemberChatBannedResponse = MemberResponse;
using GetChatroomMemberListByAccountIdsResponse = MemberListResponse;
using GetChatroomMemberListResponse = MemberPageResponse;
using GetChatroomMemberListByTagResponse = MemberPageResponse;
using GetChatroomMessageListResponse = MessageListResponse;
using GetChatroomMessageListByTagResponse = MessageListResponse;

}  // namespace v2
