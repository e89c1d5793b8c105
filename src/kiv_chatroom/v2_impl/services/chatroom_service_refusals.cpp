// The operations that this build refuses.
#include "kiv_chatroom/v2_impl/services/chatroom_service.h"
#include "kiv_chatroom/v2_impl/utilities/errors.h"

namespace v2 {

// Has the same signature as the sendMessage that does the work, so a program can link one of the
// two sources but not both. A change to a signature has to be made in both. The arguments that
// aren't used have no names.
void V2KIVChatroomServiceImpl::sendMessage(V2KIVChatroomMessage, V2KIVChatroomSendMessageParams,
                                           V2KIVSuccessCallback<V2KIVChatroomSendMessageResult>,
                                           V2KIVFailureCallback failure, V2KIVProgressCallback) {
  // The success callback is dropped, and the failure callback is handed to the context with a
  // misuse error. The first argument is the short name of the method, where the working source
  // gives ServiceCall the qualified one.
  context_->invokeCallback("sendMessage", failure, makeError(V2KIV_ERROR_CODE_MISUSE));
}

// The message isn't looked at: one with an empty client id gets the same misuse error as a proper
// one.
void V2KIVChatroomServiceImpl::cancelMessageAttachmentUpload(V2KIVChatroomMessage,
                                                             V2KIVSuccessCallback<>,
                                                             V2KIVFailureCallback failure) {
  context_->invokeCallback("cancelMessageAttachmentUpload", failure,
                           makeError(V2KIV_ERROR_CODE_MISUSE));
}

// No limit or role is checked here, so the error carries no failed condition, just the code.
void V2KIVChatroomServiceImpl::getMemberListByOption(
    V2KIVChatroomMemberQueryOption, V2KIVSuccessCallback<V2KIVChatroomMemberListResult>,
    V2KIVFailureCallback failure) {
  context_->invokeCallback("getMemberListByOption", failure, makeError(V2KIV_ERROR_CODE_MISUSE));
}

// Reports failure rather than an empty list, so that a caller can't mistake the refusal for a room
// without messages.
void V2KIVChatroomServiceImpl::getMessageList(
    V2KIVChatroomMessageListOption, V2KIVSuccessCallback<kstd::vector<V2KIVChatroomMessage>>,
    V2KIVFailureCallback failure) {
  context_->invokeCallback("getMessageList", failure, makeError(V2KIV_ERROR_CODE_MISUSE));
}

// The refusal doesn't depend on the role that is asked for.
void V2KIVChatroomServiceImpl::updateMemberRole(kstd::string, V2KIVChatroomMemberRoleUpdateParams,
                                                V2KIVSuccessCallback<>,
                                                V2KIVFailureCallback failure) {
  context_->invokeCallback("updateMemberRole", failure, makeError(V2KIV_ERROR_CODE_MISUSE));
}

// Setting and lifting a block are refused alike.
void V2KIVChatroomServiceImpl::setMemberBlockedStatus(kstd::string, bool, kstd::string,
                                                      V2KIVSuccessCallback<>,
                                                      V2KIVFailureCallback failure) {
  context_->invokeCallback("setMemberBlockedStatus", failure, makeError(V2KIV_ERROR_CODE_MISUSE));
}

// Refused for both values of the flag, as with the block above.
void V2KIVChatroomServiceImpl::setMemberChatBannedStatus(kstd::string, bool, kstd::string,
                                                         V2KIVSuccessCallback<>,
                                                         V2KIVFailureCallback failure) {
  context_->invokeCallback("setMemberChatBannedStatus", failure,
                           makeError(V2KIV_ERROR_CODE_MISUSE));
}

// Neither the duration nor the wish for a notification has any effect.
void V2KIVChatroomServiceImpl::setMemberTempChatBanned(kstd::string, uint64_t, bool, kstd::string,
                                                       V2KIVSuccessCallback<>,
                                                       V2KIVFailureCallback failure) {
  context_->invokeCallback("setMemberTempChatBanned", failure, makeError(V2KIV_ERROR_CODE_MISUSE));
}

// Room information held by the context stays as it is, since nothing is sent and no response can
// update it.
void V2KIVChatroomServiceImpl::updateChatroomInfo(V2KIVChatroomUpdateParams,
                                                  V2KIVChatroomAntispamConfig,
                                                  V2KIVSuccessCallback<>,
                                                  V2KIVFailureCallback failure) {
  context_->invokeCallback("updateChatroomInfo", failure, makeError(V2KIV_ERROR_CODE_MISUSE));
}

// The own member's nick, avatar and extension are left alone.
void V2KIVChatroomServiceImpl::updateSelfMemberInfo(V2KIVChatroomSelfMemberUpdateParams,
                                                    V2KIVChatroomAntispamConfig,
                                                    V2KIVSuccessCallback<>,
                                                    V2KIVFailureCallback failure) {
  context_->invokeCallback("updateSelfMemberInfo", failure, makeError(V2KIV_ERROR_CODE_MISUSE));
}

// An empty list of accounts isn't told apart from a filled one.
void V2KIVChatroomServiceImpl::getMemberByIds(
    kstd::vector<kstd::string>, V2KIVSuccessCallback<kstd::vector<V2KIVChatroomMember>>,
    V2KIVFailureCallback failure) {
  context_->invokeCallback("getMemberByIds", failure, makeError(V2KIV_ERROR_CODE_MISUSE));
}

// No request is made, so the member stays in the room.
void V2KIVChatroomServiceImpl::kickMember(kstd::string, kstd::string, V2KIVSuccessCallback<>,
                                          V2KIVFailureCallback failure) {
  context_->invokeCallback("kickMember", failure, makeError(V2KIV_ERROR_CODE_MISUSE));
}

// Refused as a whole, whatever the tag.
void V2KIVChatroomServiceImpl::setTempChatBannedByTag(V2KIVChatroomTagTempChatBannedParams,
                                                      V2KIVSuccessCallback<>,
                                                      V2KIVFailureCallback failure) {
  context_->invokeCallback("setTempChatBannedByTag", failure, makeError(V2KIV_ERROR_CODE_MISUSE));
}

// Fails in place of giving an empty page.
void V2KIVChatroomServiceImpl::getMemberListByTag(
    V2KIVChatroomTagMemberOption, V2KIVSuccessCallback<V2KIVChatroomMemberListResult>,
    V2KIVFailureCallback failure) {
  context_->invokeCallback("getMemberListByTag", failure, makeError(V2KIV_ERROR_CODE_MISUSE));
}

// Gives no count at all. A zero through the success callback would read as a tag without members.
void V2KIVChatroomServiceImpl::getMemberCountByTag(kstd::string, V2KIVSuccessCallback<uint64_t>,
                                                   V2KIVFailureCallback failure) {
  context_->invokeCallback("getMemberCountByTag", failure, makeError(V2KIV_ERROR_CODE_MISUSE));
}

// The location isn't checked for completeness before the refusal.
void V2KIVChatroomServiceImpl::updateChatroomLocationInfo(V2KIVChatroomLocationConfig,
                                                          V2KIVSuccessCallback<>,
                                                          V2KIVFailureCallback failure) {
  context_->invokeCallback("updateChatroomLocationInfo", failure,
                           makeError(V2KIV_ERROR_CODE_MISUSE));
}

// The tags in the context aren't touched, which the working method does after a response.
void V2KIVChatroomServiceImpl::updateChatroomTags(V2KIVChatroomTagsUpdateParams,
                                                  V2KIVSuccessCallback<>,
                                                  V2KIVFailureCallback failure) {
  context_->invokeCallback("updateChatroomTags", failure, makeError(V2KIV_ERROR_CODE_MISUSE));
}

// The period and the tags go unread.
void V2KIVChatroomServiceImpl::getMessageListByTag(
    V2KIVChatroomTagMessageOption, V2KIVSuccessCallback<kstd::vector<V2KIVChatroomMessage>>,
    V2KIVFailureCallback failure) {
  context_->invokeCallback("getMessageListByTag", failure, makeError(V2KIV_ERROR_CODE_MISUSE));
}

}  // namespace v2
