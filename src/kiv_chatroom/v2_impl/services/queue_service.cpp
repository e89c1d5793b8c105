/*
 * Turns the queue operations of a room into requests and hands their outcome back through
 * callbacks. An operation with callbacks opens a ServiceCall, which takes over the failure
 * callback, then logs and checks its arguments and sends one request; the reply, or a field of it,
 * reaches the success callback. A failed check ends the call before a request is built. The
 * listener methods send nothing and pass the listener to the context. No queue content is kept
 * here, so what the application sees comes from the replies.
 */
#include "kiv_chatroom/v2_impl/services/queue_service.h"

#include "kiv_chatroom/v2_impl/context/api_trace.h"
#include "kiv_chatroom/v2_impl/protocol/queue_records.h"
#include "kiv_chatroom/v2_impl/services/service_call.h"

namespace v2 {

// The failure callback has been moved into the call by the time the checks run, so an error must
// be reported through `call` and not through `failure`.
void V2KIVChatroomQueueServiceImpl::queueInit(uint32_t size, V2KIVSuccessCallback<> success,
                                              V2KIVFailureCallback failure) {
  const ServiceCall call(*context_, "v2::V2KIVChatroomQueueServiceImpl::queueInit",
                         std::move(failure));
  KLOG_APP("[V2KIVChatroomServiceImpl({0})::queueInit] size: {1}", instanceId_, size);
  // Both 0 and 1000 pass, while 1001 ends the call with 191004 and the text of this condition. The
  // unsigned size widens to int64_t, so 4294967295 stays a large number and is refused rather than
  // turning into -1.
  REQUIRE_OR_FAIL(call, withinRange(size, 0, 1000));

  ChatroomQueueInitRequest request;
  request.size = size;
  call.send<ChatroomQueueInitResponse>(*context_, request, std::move(success));
}

void V2KIVChatroomQueueServiceImpl::queueDrop(V2KIVSuccessCallback<> success,
                                              V2KIVFailureCallback failure) {
  const ServiceCall call(*context_, "v2::V2KIVChatroomQueueServiceImpl::queueDrop",
                         std::move(failure));
  KLOG_APP("[V2KIVChatroomServiceImpl({0})::queueDrop]", instanceId_);
  // Success takes no value here, so the reply is only read and its arrival is the whole answer.
  call.send<ChatroomQueueDropResponse>(*context_, ChatroomQueueDropRequest(), std::move(success));
}

void V2KIVChatroomQueueServiceImpl::queueOffer(const V2KIVChatroomQueueOfferParams& params,
                                               V2KIVSuccessCallback<> success,
                                               V2KIVFailureCallback failure) {
  const ServiceCall call(*context_, "v2::V2KIVChatroomQueueServiceImpl::queueOffer",
                         std::move(failure));
  KLOG_APP("[V2KIVChatroomServiceImpl({0})::queueOffer] parameter: {1}", instanceId_,
           toJsonString(params));
  // The key is checked first, so when both key and value are empty the application is shown the
  // condition on the key.
  REQUIRE_OR_FAIL(call, !params.elementKey.empty());
  REQUIRE_OR_FAIL(call, !params.elementValue.empty());

  ChatroomQueueOfferRequest request;
  request.params = params;
  call.send<ChatroomQueueOfferResponse>(*context_, request, std::move(success));
}

void V2KIVChatroomQueueServiceImpl::queuePoll(
    const kstd::string& elementKey, V2KIVSuccessCallback<const V2KIVChatroomQueueElement&> success,
    V2KIVFailureCallback failure) {
  const ServiceCall call(*context_, "v2::V2KIVChatroomQueueServiceImpl::queuePoll",
                         std::move(failure));
  // Unlike queueOffer, this does not refuse an empty key; it goes into the request as it stands.
  KLOG_APP("[V2KIVChatroomServiceImpl({0})::queuePoll] key: {1}", instanceId_, elementKey);
  ChatroomQueuePollRequest request;
  request.key = elementKey;
  // The member pointer picks the element out of the reply, and send() moves it on to the success
  // callback. A function of the reply could stand in its place.
  call.send<ChatroomQueuePollResponse>(*context_, request, std::move(success),
                                       &QueueElementResponse::element);
}

void V2KIVChatroomQueueServiceImpl::queuePeek(
    V2KIVSuccessCallback<const V2KIVChatroomQueueElement&> success, V2KIVFailureCallback failure) {
  const ServiceCall call(*context_, "v2::V2KIVChatroomQueueServiceImpl::queuePeek",
                         std::move(failure));
  KLOG_APP("[V2KIVChatroomServiceImpl({0})::queuePeek]", instanceId_);
  // Uses the same reply field as queuePoll, but the request carries no key.
  call.send<ChatroomQueuePeekResponse>(*context_, ChatroomQueuePeekRequest(), std::move(success),
                                       &QueueElementResponse::element);
}

void V2KIVChatroomQueueServiceImpl::queueList(
    V2KIVSuccessCallback<const kstd::vector<V2KIVChatroomQueueElement>&> success,
    V2KIVFailureCallback failure) {
  const ServiceCall call(*context_, "v2::V2KIVChatroomQueueServiceImpl::queueList",
                         std::move(failure));
  KLOG_APP("[V2KIVChatroomServiceImpl({0})::queueList]", instanceId_);
  // The vector is moved out of the reply whole. Its size is not looked at, so an empty list still
  // ends in success.
  call.send<ChatroomQueueListResponse>(*context_, ChatroomQueueListRequest(), std::move(success),
                                       &ChatroomQueueListResponse::elements);
}

void V2KIVChatroomQueueServiceImpl::queueBatchUpdate(
    const kstd::vector<V2KIVChatroomQueueElement>& elements, bool notificationEnabled,
    const kstd::string& notificationExtension,
    V2KIVSuccessCallback<const kstd::vector<kstd::string>&> success, V2KIVFailureCallback failure) {
  const ServiceCall call(*context_, "v2::V2KIVChatroomQueueServiceImpl::queueBatchUpdate",
                         std::move(failure));
  KLOG_APP(
      "[V2KIVChatroomServiceImpl({0})::queueBatchUpdate] elements: {1}, notificationEnabled: {2}, "
      "notificationExtension: {3}",
      instanceId_, toJsonString(elements), notificationEnabled, notificationExtension);
  REQUIRE_OR_FAIL(call, !elements.empty());
  // The bound is exclusive: 99 elements pass and 100 are refused. Nothing is split into several
  // requests, so a longer list has to be divided by the caller.
  REQUIRE_OR_FAIL(call, elements.size() < 100);

  ChatroomQueueBatchUpdateRequest request;
  request.elements = elements;
  request.notificationEnabled = notificationEnabled;
  request.notificationExtension = notificationExtension;
  // Success receives the `keys` field of the reply, not the elements that were passed in.
  call.send<ChatroomQueueBatchUpdateResponse>(*context_, request, std::move(success),
                                              &ChatroomQueueBatchUpdateResponse::keys);
}

// There is no callback to answer, so a plain trace takes the place of a ServiceCall and is held
// until the function returns.
void V2KIVChatroomQueueServiceImpl::addQueueListener(const V2KIVChatroomQueueListener& listener) {
  const ApiTrace trace = openApiTrace("v2::V2KIVChatroomQueueServiceImpl::addQueueListener");
  KLOG_APP("[V2KIVChatroomServiceImpl({0})::addQueueListener]", instanceId_);
  context_->addChatroomQueueListener(listener);
}

// The listener is handed on as given; which registration it matches is decided by the context.
void V2KIVChatroomQueueServiceImpl::removeQueueListener(
    const V2KIVChatroomQueueListener& listener) {
  const ApiTrace trace = openApiTrace("v2::V2KIVChatroomQueueServiceImpl::removeQueueListener");
  KLOG_APP("[V2KIVChatroomServiceImpl({0})::removeQueueListener]", instanceId_);
  context_->removeChatroomQueueListener(listener);
}

}  // namespace v2
