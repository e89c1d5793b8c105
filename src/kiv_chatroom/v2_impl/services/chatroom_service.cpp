/*
 * Passes the registration of attachment parsers and room listeners on to the instance's context,
 * which keeps the state. Each method logs its call with the instance id, so the lines of several
 * instances can be told apart, and then makes one call on the context.
 */
#include "kiv_chatroom/v2_impl/services/chatroom_service.h"

#include "kiv_chatroom/v2_impl/context/api_trace.h"

namespace v2 {

void V2KIVChatroomServiceImpl::registerCustomAttachmentParser(
    kstd::shared_ptr<V2KIVMessageCustomAttachmentParser> parser) {
  KLOG_APP("[V2KIVChatroomServiceImpl({0})::registerCustomAttachmentParser]", instanceId_);
  context_->registerCustomAttachmentParser(std::move(parser));
}

void V2KIVChatroomServiceImpl::unRegisterCustomAttachmentParser(
    kstd::shared_ptr<V2KIVMessageCustomAttachmentParser> parser) {
  KLOG_APP("[V2KIVChatroomServiceImpl({0})::unRegisterCustomAttachmentParser]", instanceId_);
  context_->unRegisterCustomAttachmentParser(parser);
}

void V2KIVChatroomServiceImpl::addChatroomListener(V2KIVChatroomListener listener) {
  // The trace is a named local, so it lives until the method returns and spans the context call.
  const ApiTrace trace = openApiTrace("v2::V2KIVChatroomServiceImpl::addChatroomListener");
  KLOG_APP("[V2KIVChatroomServiceImpl({0})::addChatroomListener]", instanceId_);
  context_->addChatroomListener(std::move(listener));
}

void V2KIVChatroomServiceImpl::removeChatroomListener(V2KIVChatroomListener listener) {
  const ApiTrace trace = openApiTrace("v2::V2KIVChatroomServiceImpl::removeChatroomListener");
  KLOG_APP("[V2KIVChatroomServiceImpl({0})::removeChatroomListener]", instanceId_);
  context_->removeChatroomListener(listener);
}

}  // namespace v2
