#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "kiv/v2/message.h"
#include "kiv_chatroom/v2_impl/protocol/requests.h"
#include "kiv_chatroom/v2_impl/services/service_call.h"

namespace kiv_statistics {
struct StatEventMsgSend;
}

namespace v2 {

// A message from the call of sendMessage() to its answer. It is checked and completed on the misc
// thread, starts its upload and comes back from it on the callback thread, and meets its reply on
// the core thread. Whatever step comes next owns it, so one thread at a time uses it.
//
// The attachment is shared with the application, whose callbacks may read it, so only the callback
// thread writes to it.
class OutgoingMessage : public std::enable_shared_from_this<OutgoingMessage> {
 public:
  OutgoingMessage(V2KIVChatroomContext& context, ServiceCall call, V2KIVChatroomMessage message,
                  V2KIVChatroomSendMessageParams params,
                  V2KIVSuccessCallback<V2KIVChatroomSendMessageResult> success,
                  V2KIVProgressCallback progress);

  // On the misc thread.
  void start();

 private:
  // Runs a step unless the instance has gone, and fails the call if it throws.
  template <typename... Params, typename... Values>
  void run(void (OutgoingMessage::*step)(Params...), Values&&... values);

  void prepare(V2KIVChatroomContext& context);
  // False when the text may not be sent, which ends the call.
  bool applyClientAntispam(V2KIVChatroomContext& context);

  void upload(V2KIVChatroomContext& context);
  void startUpload(V2KIVChatroomContext& context, const V2KIVMessageFileAttachment& described);
  void onUploaded(V2KIVChatroomContext& context);
  void onUploadFailed(V2KIVChatroomContext& context, const V2KIVError& error);
  void announceUploadState(V2KIVChatroomContext& context, V2KIVMessageAttachmentUploadState state);

  void send(V2KIVChatroomContext& context);
  void onSent(V2KIVChatroomContext& context, V2KIVChatroomSendMessageResult result);
  void onSendFailed(V2KIVChatroomContext& context, const V2KIVError& error);

  void startStatEvent();
  void finishStatEvent(uint32_t code, std::string_view failReason, uint64_t messageTime);

  const std::weak_ptr<V2KIVChatroomContext> context_;
  const ServiceCall call_;
  const V2KIVSuccessCallback<V2KIVChatroomSendMessageResult> success_;
  const V2KIVProgressCallback progress_;
  // The message and its parameters are completed where they will be packed from.
  ChatroomSendMessageRequest request_;
  V2KIVChatroomMessage& message_ = request_.message;
  kstd::optional<V2KIVClientAntispamResult> clientAntispamResult_;
  // The message's attachment, if it is a file.
  kstd::shared_ptr<V2KIVMessageFileAttachment> file_;
  // Monotonic milliseconds.
  int64_t uploadStart_ = 0;
  // Null while statistics are off.
  std::shared_ptr<kiv_statistics::StatEventMsgSend> statEvent_;
};

}  // namespace v2
