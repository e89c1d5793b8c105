// The operations that this build refuses.
#include "kiv_chatroom/v2_impl/services/queue_service.h"
#include "kiv_chatroom/v2_impl/utilities/errors.h"

namespace v2 {

// Posts the misuse error through the context and leaves the success callback unused. No
// ServiceCall is opened, so the call is neither traced nor logged here.
void V2KIVChatroomQueueServiceImpl::queueInit(uint32_t, V2KIVSuccessCallback<>,
                                              V2KIVFailureCallback failure) {
  context_->invokeCallback("queueInit", failure, makeError(V2KIV_ERROR_CODE_MISUSE));
}

// No request is sent, so a refused drop leaves the room's queue as it was.
void V2KIVChatroomQueueServiceImpl::queueDrop(V2KIVSuccessCallback<>,
                                              V2KIVFailureCallback failure) {
  context_->invokeCallback("queueDrop", failure, makeError(V2KIV_ERROR_CODE_MISUSE));
}

// The parameters are not looked at: an offer with an empty key gets the misuse error too, not the
// invalid parameter error of the sending version.
void V2KIVChatroomQueueServiceImpl::queueOffer(const V2KIVChatroomQueueOfferParams&,
                                               V2KIVSuccessCallback<>,
                                               V2KIVFailureCallback failure) {
  context_->invokeCallback("queueOffer", failure, makeError(V2KIV_ERROR_CODE_MISUSE));
}

// The key is ignored, so the answer is the same for an empty key and a filled one.
void V2KIVChatroomQueueServiceImpl::queuePoll(
    const kstd::string&, V2KIVSuccessCallback<const V2KIVChatroomQueueElement&>,
    V2KIVFailureCallback failure) {
  context_->invokeCallback("queuePoll", failure, makeError(V2KIV_ERROR_CODE_MISUSE));
}

void V2KIVChatroomQueueServiceImpl::queuePeek(
    V2KIVSuccessCallback<const V2KIVChatroomQueueElement&>, V2KIVFailureCallback failure) {
  context_->invokeCallback("queuePeek", failure, makeError(V2KIV_ERROR_CODE_MISUSE));
}

// Ends in failure rather than in success with an empty list, so the caller can tell a refusal from
// an empty queue.
void V2KIVChatroomQueueServiceImpl::queueList(
    V2KIVSuccessCallback<const kstd::vector<V2KIVChatroomQueueElement>&>,
    V2KIVFailureCallback failure) {
  context_->invokeCallback("queueList", failure, makeError(V2KIV_ERROR_CODE_MISUSE));
}

// The limits on the batch do not apply here; 0, 99 and 100 elements are all answered alike.
void V2KIVChatroomQueueServiceImpl::queueBatchUpdate(
    const kstd::vector<V2KIVChatroomQueueElement>&, bool, const kstd::string&,
    V2KIVSuccessCallback<const kstd::vector<kstd::string>&>, V2KIVFailureCallback failure) {
  context_->invokeCallback("queueBatchUpdate", failure, makeError(V2KIV_ERROR_CODE_MISUSE));
}

}  // namespace v2
