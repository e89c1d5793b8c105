// Finding the room's members.
#include "kiv_chatroom/v2_impl/protocol/requests.h"
#include "kiv_chatroom/v2_impl/services/chatroom_service.h"
#include "kiv_chatroom/v2_impl/services/service_call.h"

namespace v2 {

// Reads one page of members. The filters in the option are left to the service, apart from the
// checks on the limit and the roles.
void V2KIVChatroomServiceImpl::getMemberListByOption(
    V2KIVChatroomMemberQueryOption queryOption,
    V2KIVSuccessCallback<V2KIVChatroomMemberListResult> success, V2KIVFailureCallback failure) {
  const ServiceCall call(*context_, "v2::V2KIVChatroomServiceImpl::getMemberListByOption",
                         std::move(failure));
  KLOG_APP("[V2KIVChatroomServiceImpl({0})::getMemberListByOption] queryOption:{1}", instanceId_,
           toJsonString(queryOption));
  REQUIRE_OR_FAIL(call, queryOption.limit > 0);
  // No roles at all is allowed, as the loop then has nothing to check. The creator, guest and
  // virtual roles are valid here, though updateMemberRole refuses them: they can be searched for
  // but not assigned.
  for (const V2KIVChatroomMemberRole memberRole : queryOption.memberRoles) {
    REQUIRE_OR_FAIL(call, withinRange(memberRole, V2KIV_CHATROOM_MEMBER_ROLE_NORMAL,
                                      V2KIV_CHATROOM_MEMBER_ROLE_VIRTUAL));
  }

  GetChatroomMemberListRequest request;
  request.option = std::move(queryOption);
  // The pointer to member tells `send` which part of the response goes to the success callback,
  // here the page as a whole.
  call.send<GetChatroomMemberListResponse>(*context_, request, std::move(success),
                                           &MemberPageResponse::page);
}

// Gives the same page type as getMemberListByOption, but selects by a single tag, which must not
// be empty.
void V2KIVChatroomServiceImpl::getMemberListByTag(
    V2KIVChatroomTagMemberOption option,
    V2KIVSuccessCallback<V2KIVChatroomMemberListResult> success, V2KIVFailureCallback failure) {
  const ServiceCall call(*context_, "v2::V2KIVChatroomServiceImpl::getMemberListByTag",
                         std::move(failure));
  KLOG_APP("[V2KIVChatroomServiceImpl({0})::getMemberListByTag] option:{1}", instanceId_,
           toJsonString(option));
  REQUIRE_OR_FAIL(call, !option.tag.empty());
  REQUIRE_OR_FAIL(call, option.limit > 0);

  GetChatroomMemberListByTagRequest request;
  // Moved after the checks and the log line, which still read it.
  request.option = std::move(option);
  call.send<GetChatroomMemberListByTagResponse>(*context_, request, std::move(success),
                                                &MemberPageResponse::page);
}

// Looks up given accounts, so there is no limit or page: the success callback gets a plain list.
void V2KIVChatroomServiceImpl::getMemberByIds(
    kstd::vector<kstd::string> accountIds,
    V2KIVSuccessCallback<kstd::vector<V2KIVChatroomMember>> success, V2KIVFailureCallback failure) {
  const ServiceCall call(*context_, "v2::V2KIVChatroomServiceImpl::getMemberByIds",
                         std::move(failure));
  KLOG_APP("[V2KIVChatroomServiceImpl({0})::getMemberByIds] accountIds:{1}", instanceId_,
           toJsonString(accountIds));
  // Requires at least one entry but doesn't look at the entries. An empty or repeated id is sent
  // on as it is, and a caller shouldn't take the result to have the length or order of its list.
  REQUIRE_OR_FAIL(call, !accountIds.empty());

  GetChatroomMemberListByAccountIdsRequest request;
  request.accountIds = std::move(accountIds);
  call.send<GetChatroomMemberListByAccountIdsResponse>(*context_, request, std::move(success),
                                                       &MemberListResponse::members);
}

// Fetches just the number, without the members themselves.
void V2KIVChatroomServiceImpl::getMemberCountByTag(kstd::string tag,
                                                   V2KIVSuccessCallback<uint64_t> success,
                                                   V2KIVFailureCallback failure) {
  const ServiceCall call(*context_, "v2::V2KIVChatroomServiceImpl::getMemberCountByTag",
                         std::move(failure));
  KLOG_APP("[V2KIVChatroomServiceImpl({0})::getMemberCountByTag] tag:{1}", instanceId_, tag);
  REQUIRE_OR_FAIL(call, !tag.empty());

  GetChatroomMemberCountByTagRequest request;
  request.tag = std::move(tag);
  // The count is the `value` of a general response type for numbers, which becomes the uint64_t of
  // the callback.
  call.send<GetChatroomMemberCountByTagResponse>(*context_, request, std::move(success),
                                                 &NumberResponse::value);
}

}  // namespace v2
