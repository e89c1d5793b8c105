// Acting on other members. The service decides who may, and tells the room what has changed.
#include "kiv_chatroom/v2_impl/protocol/requests.h"
#include "kiv_chatroom/v2_impl/services/chatroom_service.h"
#include "kiv_chatroom/v2_impl/services/service_call.h"

namespace v2 {

// Like the other methods here, it logs, checks, fills a request and sends it. The result arrives
// through one of the two callbacks, after the method has returned or, for a failed check, from the
// check itself.
void V2KIVChatroomServiceImpl::kickMember(kstd::string accountId,
                                          kstd::string notificationExtension,
                                          V2KIVSuccessCallback<> success,
                                          V2KIVFailureCallback failure) {
  const ServiceCall call(*context_, "v2::V2KIVChatroomServiceImpl::kickMember", std::move(failure));
  KLOG_APP("[V2KIVChatroomServiceImpl({0})::kickMember] accountId:{1}, notificationExtension:{2}",
           instanceId_, accountId, notificationExtension);
  // The extension isn't checked, so an empty one goes out with the request.
  REQUIRE_OR_FAIL(call, !accountId.empty());

  KickChatroomMemberRequest request;
  // The strings are moved from here on, which is why the log line and the check come first.
  request.accountId = std::move(accountId);
  request.notificationExtension = std::move(notificationExtension);
  // No function for picking a value is passed, since the success callback takes none.
  call.send<KickChatroomMemberResponse>(*context_, request, std::move(success));
}

// Both directions go through this one method: true sets the block and false lifts it, with the
// same request type.
void V2KIVChatroomServiceImpl::setMemberBlockedStatus(kstd::string accountId, bool blocked,
                                                      kstd::string notificationExtension,
                                                      V2KIVSuccessCallback<> success,
                                                      V2KIVFailureCallback failure) {
  const ServiceCall call(*context_, "v2::V2KIVChatroomServiceImpl::setMemberBlockedStatus",
                         std::move(failure));
  KLOG_APP(
      "[V2KIVChatroomServiceImpl({0})::setMemberBlockedStatus] accountId:{1}, blocked:{2}, "
      "notificationExtension:{3}",
      instanceId_, accountId, blocked, notificationExtension);
  REQUIRE_OR_FAIL(call, !accountId.empty());

  SetChatroomMemberBlockedRequest request;
  request.accountId = std::move(accountId);
  // The chat ban's request has a field of the same name. What is restricted follows from the type
  // of the request, so the two types must not be mixed up when code is copied between these
  // methods.
  request.restricted = blocked;
  request.notificationExtension = std::move(notificationExtension);
  call.send<SetChatroomMemberBlockedResponse>(*context_, request, std::move(success));
}

// Differs from setMemberBlockedStatus in the request and response types and in the names that are
// logged. A change to the checks of one probably belongs in the other too.
void V2KIVChatroomServiceImpl::setMemberChatBannedStatus(kstd::string accountId, bool chatBanned,
                                                         kstd::string notificationExtension,
                                                         V2KIVSuccessCallback<> success,
                                                         V2KIVFailureCallback failure) {
  const ServiceCall call(*context_, "v2::V2KIVChatroomServiceImpl::setMemberChatBannedStatus",
                         std::move(failure));
  KLOG_APP(
      "[V2KIVChatroomServiceImpl({0})::setMemberChatBannedStatus] accountId:{1}, chatBanned:{2}, "
      "notificationExtension:{3}",
      instanceId_, accountId, chatBanned, notificationExtension);
  REQUIRE_OR_FAIL(call, !accountId.empty());

  SetChatroomMemberChatBannedRequest request;
  request.accountId = std::move(accountId);
  request.restricted = chatBanned;
  request.notificationExtension = std::move(notificationExtension);
  call.send<SetChatroomMemberChatBannedResponse>(*context_, request, std::move(success));
}

// Unlike the two methods above it has no flag for on and off. The duration takes that place, and
// the caller also chooses whether a notification is wanted.
void V2KIVChatroomServiceImpl::setMemberTempChatBanned(kstd::string accountId,
                                                       uint64_t tempChatBannedDuration,
                                                       bool notificationEnabled,
                                                       kstd::string notificationExtension,
                                                       V2KIVSuccessCallback<> success,
                                                       V2KIVFailureCallback failure) {
  const ServiceCall call(*context_, "v2::V2KIVChatroomServiceImpl::setMemberTempChatBanned",
                         std::move(failure));
  KLOG_APP(
      "[V2KIVChatroomServiceImpl({0})::setMemberTempChatBanned] accountId:{1}, "
      "tempChatBannedDuration:{2}, notificationEnabled:{3}, notificationExtension:{4}",
      instanceId_, accountId, tempChatBannedDuration, notificationEnabled, notificationExtension);
  REQUIRE_OR_FAIL(call, !accountId.empty());

  SetChatroomMemberTempChatBannedRequest request;
  request.accountId = std::move(accountId);
  // Passed on as given. No value is refused here, zero included, so what a duration means is up to
  // the service.
  request.tempChatBannedDuration = tempChatBannedDuration;
  request.notificationEnabled = notificationEnabled;
  request.notificationExtension = std::move(notificationExtension);
  call.send<SetChatroomMemberTempChatBannedResponse>(*context_, request, std::move(success));
}

// Addresses members by tag instead of by account. The parameters travel as one object, so a field
// added to that type needs no change here unless it has to be checked.
void V2KIVChatroomServiceImpl::setTempChatBannedByTag(V2KIVChatroomTagTempChatBannedParams params,
                                                      V2KIVSuccessCallback<> success,
                                                      V2KIVFailureCallback failure) {
  const ServiceCall call(*context_, "v2::V2KIVChatroomServiceImpl::setTempChatBannedByTag",
                         std::move(failure));
  KLOG_APP("[V2KIVChatroomServiceImpl({0})::setTempChatBannedByTag] params:{1}", instanceId_,
           toJsonString(params));
  // The tag is the one field that is checked. The others reach the service as the application has
  // set them.
  REQUIRE_OR_FAIL(call, !params.targetTag.empty());

  SetChatroomTempChatBannedByTagRequest request;
  request.params = std::move(params);
  call.send<SetChatroomTempChatBannedByTagResponse>(*context_, request, std::move(success));
}

// Applications see the spelling of `upadateParams` in the details of errors.
void V2KIVChatroomServiceImpl::updateMemberRole(kstd::string accountId,
                                                V2KIVChatroomMemberRoleUpdateParams upadateParams,
                                                V2KIVSuccessCallback<> success,
                                                V2KIVFailureCallback failure) {
  const ServiceCall call(*context_, "v2::V2KIVChatroomServiceImpl::updateMemberRole",
                         std::move(failure));
  KLOG_APP("[V2KIVChatroomServiceImpl({0})::updateMemberRole] accountId:{1}, upadateParams:{2}",
           instanceId_, accountId, toJsonString(upadateParams));
  REQUIRE_OR_FAIL(call, !accountId.empty());
  // These three roles can't be given to a member. Each has a check of its own, so that the error
  // names the role that was refused.
  REQUIRE_OR_FAIL(call, upadateParams.memberRole != V2KIV_CHATROOM_MEMBER_ROLE_CREATOR);
  REQUIRE_OR_FAIL(call, upadateParams.memberRole != V2KIV_CHATROOM_MEMBER_ROLE_ANONYMOUS_GUEST);
  REQUIRE_OR_FAIL(call, upadateParams.memberRole != V2KIV_CHATROOM_MEMBER_ROLE_VIRTUAL);
  // Stops numbers that are no role at all, such as an integer cast to the enum. The virtual role
  // is the upper end of this range and would pass here, so the check above is what keeps it out. A
  // new role that may not be assigned needs its own line as well.
  REQUIRE_OR_FAIL(call, withinRange(upadateParams.memberRole, V2KIV_CHATROOM_MEMBER_ROLE_NORMAL,
                                    V2KIV_CHATROOM_MEMBER_ROLE_VIRTUAL));

  UpdateChatroomMemberRoleRequest request;
  request.accountId = std::move(accountId);
  // The parameters go out whole. Nothing is changed in the context on success, so the new role
  // isn't known locally through this call.
  request.params = std::move(upadateParams);
  call.send<UpdateChatroomMemberRoleResponse>(*context_, request, std::move(success));
}

}  // namespace v2
