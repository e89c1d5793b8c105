#include <algorithm>
#include <cstddef>
#include <span>

#include "kiv_chatroom/v2_impl/context/context.h"

namespace v2 {
namespace {

// A list of exactly `count` messages, moved from `first` on: a list that the listeners see holds
// nothing beyond its messages.
kstd::vector<V2KIVChatroomMessage> movedIntoList(V2KIVChatroomMessage* first, size_t count) {
  kstd::vector<V2KIVChatroomMessage> list;
  list.reserve(count);
  list.resize(count);
  for (size_t i = 0; i < count; ++i) list[i] = std::move(first[i]);
  return list;
}

}  // namespace

size_t V2KIVChatroomContext::keepFreshMessages(V2KIVChatroomMessage* messages, size_t count) {
  receivedMessageIds_.trim();
  size_t fresh = 0;
  for (V2KIVChatroomMessage& message : std::span(messages, count)) {
    if (!receivedMessageIds_.insert(message.messageClientId)) {
      KLOG_APP("[V2KIVChatroomContext({0})::onReceiveMessages] repeat message filtered: {1}",
               instanceId_, toJsonString(message));
      continue;
    }
    if (message.attachment) {
      message.attachmentUploadState = V2KIV_MESSAGE_ATTACHMENT_UPLOAD_STATE_SUCCEEDED;
    }
    if (&message != &messages[fresh]) messages[fresh] = std::move(message);
    ++fresh;
  }
  return fresh;
}

void V2KIVChatroomContext::onReceiveMessages(kstd::vector<V2KIVChatroomMessage> messages) {
  std::lock_guard lock(mutex_);
  const size_t fresh = keepFreshMessages(messages.data(), messages.size());
  if (fresh < messages.size()) messages = movedIntoList(messages.data(), fresh);
  deliverMessages(std::move(messages));
}

void V2KIVChatroomContext::onReceiveMessages(std::vector<V2KIVChatroomMessage> messages) {
  std::lock_guard lock(mutex_);
  const size_t fresh = keepFreshMessages(messages.data(), messages.size());
  deliverMessages(movedIntoList(messages.data(), fresh));
}

void V2KIVChatroomContext::deliverMessages(kstd::vector<V2KIVChatroomMessage> messages) {
  if (messages.empty()) return;
  KLOG_APP("[V2KIVChatroomContext({0})::onReceiveMessages] filteredMessages size: {1}", instanceId_,
           messages.size());
  for (const V2KIVChatroomMessage& message : messages) {
    KLOG_PRO("[V2KIVChatroomContext({0})::onReceiveMessages] message ID: {1}", instanceId_,
             message.messageClientId);
  }
  chatroomListeners_.notify(dispatcher_, "chatroomListeners_::onReceiveMessages",
                            &V2KIVChatroomListener::onReceiveMessages, std::move(messages));
}

void V2KIVChatroomContext::onPulledMessages(std::vector<V2KIVChatroomMessage> messages) {
  std::lock_guard lock(mutex_);
  if (chatroomStatus_ != V2KIV_CHATROOM_STATUS_EXITED) onReceiveMessages(std::move(messages));
}

bool V2KIVChatroomContext::isMessageAlreadyReceived(std::string_view clientId) const {
  std::lock_guard lock(mutex_);
  return receivedMessageIds_.contains(clientId);
}

void V2KIVChatroomContext::recordSentMessage(std::string_view clientId) {
  std::lock_guard lock(mutex_);
  sentMessageIds_.trim();
  sentMessageIds_.insert(clientId);
}

bool V2KIVChatroomContext::isMessageAlreadySent(std::string_view clientId) const {
  std::lock_guard lock(mutex_);
  return sentMessageIds_.contains(clientId);
}

void V2KIVChatroomContext::registerCustomAttachmentParser(CustomAttachmentParser parser) {
  if (!parser) return;
  std::lock_guard lock(mutex_);
  if (released_) return;
  auto parsers = std::make_shared<CustomAttachmentParsers>(*customAttachmentParsers_);
  parsers->push_back(std::move(parser));
  customAttachmentParsers_ = std::move(parsers);
}

void V2KIVChatroomContext::unRegisterCustomAttachmentParser(const CustomAttachmentParser& parser) {
  std::lock_guard lock(mutex_);
  auto parsers = std::make_shared<CustomAttachmentParsers>(*customAttachmentParsers_);
  const auto found = std::find(parsers->begin(), parsers->end(), parser);
  if (found == parsers->end()) return;
  parsers->erase(found);
  customAttachmentParsers_ = std::move(parsers);
}

std::shared_ptr<const CustomAttachmentParsers> V2KIVChatroomContext::getCustomAttachmentParsers()
    const {
  return read(customAttachmentParsers_);
}

}  // namespace v2
