// Reading the room's stored messages.
#include "kiv_chatroom/v2_impl/protocol/requests.h"
#include "kiv_chatroom/v2_impl/services/chatroom_service.h"
#include "kiv_chatroom/v2_impl/services/service_call.h"

namespace v2 {
namespace {

// Works on the response in place and returns a reference into it, so the result is good no longer
// than `response`. getMessageList passes this function to `send`, which takes the value for the
// success callback from it.
kstd::vector<V2KIVChatroomMessage>& markFilesUploaded(MessageListResponse& response) {
  for (V2KIVChatroomMessage& message : response.messages) {
    // The cast gives null both for a message without an attachment and for an attachment that
    // isn't a file. Those messages keep the upload state they came with.
    if (dynamic_cast<const V2KIVMessageFileAttachment*>(message.attachment.get())) {
      message.attachmentUploadState = V2KIV_MESSAGE_ATTACHMENT_UPLOAD_STATE_SUCCEEDED;
    }
  }
  return response.messages;
}

}  // namespace

void V2KIVChatroomServiceImpl::getMessageList(
    V2KIVChatroomMessageListOption option,
    V2KIVSuccessCallback<kstd::vector<V2KIVChatroomMessage>> success,
    V2KIVFailureCallback failure) {
  // Has to come before the checks, as it takes over `failure` and they report through it.
  const ServiceCall call(*context_, "v2::V2KIVChatroomServiceImpl::getMessageList",
                         std::move(failure));
  KLOG_APP("[V2KIVChatroomServiceImpl({0})::getMessageList] option:{1}", instanceId_,
           toJsonString(option));
  REQUIRE_OR_FAIL(call, option.limit > 0);
  REQUIRE_OR_FAIL(
      call, withinRange(option.direction, V2KIV_QUERY_DIRECTION_DESC, V2KIV_QUERY_DIRECTION_ASC));
  // An empty list passes and leaves the types open. Otherwise one type outside the two ranges and
  // the custom type refuses the whole call before anything is sent.
  for (const V2KIVMessageType messageType : option.messageTypes) {
    REQUIRE_OR_FAIL(call,
                    withinRange(messageType, V2KIV_MESSAGE_TYPE_TEXT, V2KIV_MESSAGE_TYPE_FILE) ||
                        withinRange(messageType, V2KIV_MESSAGE_TYPE_TIP, V2KIV_MESSAGE_TYPE_CALL) ||
                        messageType == V2KIV_MESSAGE_TYPE_CUSTOM);
  }

  GetChatroomMessageListRequest request;
  request.option = std::move(option);
  call.send<GetChatroomMessageListResponse>(*context_, request, std::move(success),
                                            &markFilesUploaded);
}

void V2KIVChatroomServiceImpl::getMessageListByTag(
    V2KIVChatroomTagMessageOption messageOption,
    V2KIVSuccessCallback<kstd::vector<V2KIVChatroomMessage>> success,
    V2KIVFailureCallback failure) {
  const ServiceCall call(*context_, "v2::V2KIVChatroomServiceImpl::getMessageListByTag",
                         std::move(failure));
  KLOG_APP("[V2KIVChatroomServiceImpl({0})::getMessageListByTag] messageOption:{1}", instanceId_,
           toJsonString(messageOption));
  REQUIRE_OR_FAIL(call, !messageOption.tags.empty());
  // Zero leaves that end of the period open, so the order counts only when both ends are set: 5 to
  // 0 passes, 5 to 5 passes, 5 to 3 is refused.
  REQUIRE_OR_FAIL(call, messageOption.beginTime == 0 || messageOption.endTime == 0 ||
                            messageOption.beginTime <= messageOption.endTime);
  REQUIRE_OR_FAIL(call, messageOption.limit > 0);

  GetChatroomMessageListByTagRequest request;
  request.option = std::move(messageOption);
  call.send<GetChatroomMessageListByTagResponse>(*context_, request, std::move(success),
                                                 &MessageListResponse::messages);
}

}  // namespace v2
