#include "kiv_chatroom/v2_impl/services/queue_service.h"

#include "kiv_chatroom/v2_impl/context/api_trace.h"

namespace v2 {

void V2KIVChatroomQueueServiceImpl::addQueueListener(const V2KIVChatroomQueueListener& listener) {
  const ApiTrace trace = openApiTrace("v2::V2KIVChatroomQueueServiceImpl::addQueueListener");
  KLOG_APP("[V2KIVChatroomServiceImpl({0})::addQueueListener]", instanceId_);
  context_->addChatroomQueueListener(listener);
}

void V2KIVChatroomQueueServiceImpl::removeQueueListener(
    const V2KIVChatroomQueueListener& listener) {
  const ApiTrace trace = openApiTrace("v2::V2KIVChatroomQueueServiceImpl::removeQueueListener");
  KLOG_APP("[V2KIVChatroomServiceImpl({0})::removeQueueListener]", instanceId_);
  context_->removeChatroomQueueListener(listener);
}

}  // namespace v2
