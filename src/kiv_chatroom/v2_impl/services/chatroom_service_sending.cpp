// Sending messages.
#include "kiv_chatroom/v2_impl/services/chatroom_service.h"
#include "kiv_chatroom/v2_impl/services/outgoing_message.h"
#include "kiv_chatroom/v2_impl/storage/chatroom_storage.h"
#include "kiv_chatroom/v2_impl/utilities/message_types.h"

namespace v2 {

// Returns before the message has been checked. What is wrong with it is found by OutgoingMessage
// on the misc thread and reported through `failure` from there.
void V2KIVChatroomServiceImpl::sendMessage(
    V2KIVChatroomMessage message, V2KIVChatroomSendMessageParams params,
    V2KIVSuccessCallback<V2KIVChatroomSendMessageResult> success, V2KIVFailureCallback failure,
    V2KIVProgressCallback progress) {
  // Not const as in the other methods, because it is moved into the OutgoingMessage, which reports
  // the outcome.
  ServiceCall call(*context_, "v2::V2KIVChatroomServiceImpl::sendMessage", std::move(failure));
  KLOG_APP("[V2KIVChatroomServiceImpl({0})::sendMessage] message: {1}, params: {2}", instanceId_,
           toJsonString(message), toJsonString(params));
  // Must be owned by a shared_ptr, as its later steps call shared_from_this. The posted task holds
  // it until `start` returns, and after that the pending callbacks do.
  auto outgoing =
      std::make_shared<OutgoingMessage>(*context_, std::move(call), std::move(message),
                                        std::move(params), std::move(success), std::move(progress));
  // Word lists and the digest of a file take time. Messages without either go the same way, so that
  // they leave in the order of the calls.
  context_->postToMiscThread([outgoing = std::move(outgoing)] { outgoing->start(); });
}

void V2KIVChatroomServiceImpl::cancelMessageAttachmentUpload(V2KIVChatroomMessage message,
                                                             V2KIVSuccessCallback<> success,
                                                             V2KIVFailureCallback failure) {
  const ServiceCall call(*context_, "v2::V2KIVChatroomServiceImpl::cancelMessageAttachmentUpload",
                         std::move(failure));
  KLOG_APP("[V2KIVChatroomServiceImpl::cancelMessageAttachmentUpload] message:{0}",
           toJsonString(message));
  // The storage knows an upload by this id, the one under which OutgoingMessage has started it.
  REQUIRE_OR_FAIL(call, !message.messageClientId.empty());
  // The condition is spelled out by hand because the macro would put the helper's name into the
  // error.
  if (!needsUpload(message.messageType)) {
    return call.refuse(
        "NEED_UPLOAD_MESSAGE_TYPES.find(message.messageType) != NEED_UPLOAD_MESSAGE_TYPES.end()",
        V2KIV_ERROR_CODE_MISUSE);
  }
  const auto storage = context_->getStorage();
  REQUIRE_OR_FAIL(call, storage, V2KIV_ERROR_CODE_ILLEGAL_STATE);

  // Both callbacks can run after this method has returned, so the lambda keeps its own copy of
  // `call`.
  storage->stopUpload(
      kstd::toStdString(message.messageClientId),
      [call, success = std::move(success)] { call.succeed(success); }, call.failureCallback());
}

}  // namespace v2
