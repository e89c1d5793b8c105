/*
 * Takes one message from the application's call to its final callback. `start` leads to `prepare`,
 * which screens the text, fills in the sender and either sends at once or uploads the file first.
 * The upload ends in `send` or in a failure, and the answer to the packet in `onSent` or
 * `onSendFailed`. Steps that begin on a thread or in a callback are entered through `run`, which
 * holds the context and catches exceptions. The steps share the message, the file and the
 * statistics event as members, and pending callbacks keep the object alive.
 */
#include "kiv_chatroom/v2_impl/services/outgoing_message.h"

#include <cstdlib>
#include <exception>
#include <string>

#include "core_basics/ntp_clock.h"
#include "extension/device/uuid.h"
#include "extension/file/file_util.h"
#include "kiv_chatroom/v2_impl/antispam/client_antispam.h"
#include "kiv_chatroom/v2_impl/attachments/attachment_writer.h"
#include "kiv_chatroom/v2_impl/storage/chatroom_storage.h"
#include "kiv_chatroom/v2_impl/utilities/errors.h"
#include "kiv_chatroom/v2_impl/utilities/message_types.h"
#include "statistics/events/message_events.h"
#include "statistics/stat_reporter.h"

namespace v2 {
namespace {

using FileAttachmentPtr = kstd::shared_ptr<V2KIVMessageFileAttachment>;

// Stamped on the message in `prepare`, over whatever the application has set.
constexpr int32_t kDesktopClientType = 4;

// Used for the calling, sending and callback times, so that these can be compared. The length of
// an upload is taken from the local tick instead.
uint64_t serverTime() { return NTPClock::GetInstance().GetTimestamp(); }

// The message's attachment as a file. One that is only a text, as in a message that the application
// has put together itself, is parsed and replaced. Null when that gives no file either.
FileAttachmentPtr resolveFileAttachment(const V2KIVChatroomContext& context,
                                        V2KIVChatroomMessage& message) {
  if (!message.attachment) return nullptr;
  if (auto file = kstd::dynamic_pointer_cast<V2KIVMessageFileAttachment>(message.attachment)) {
    return file;
  }
  // Caught here so that a text which can't be parsed ends as a missing file attachment in
  // `prepare`, not as the internal error that `run` would report.
  try {
    message.attachment = parseMessageAttachment(
        message.messageType, static_cast<int32_t>(message.subType), message.attachment->raw,
        message.roomId, *context.getCustomAttachmentParsers());
  } catch (const std::exception&) {
    return nullptr;
  }
  return kstd::dynamic_pointer_cast<V2KIVMessageFileAttachment>(message.attachment);
}

// Fills in what the application has left open.
void describeLocalFile(V2KIVMessageFileAttachment& file) {
  const std::string path = kstd::toStdString(file.path);
  // A digest given by the application is taken as it is, which saves reading the file.
  if (file.md5.empty()) file.md5 = kbase::GetFileMd5(path);
  // Zero stands for a size that hasn't been set.
  if (file.size == 0) file.size = static_cast<uint64_t>(kbase::GetFileSize(path));
  if (std::string name; file.name.empty() && kbase::GetFileNameOfPath(path, &name)) {
    file.name = name;
  }
  if (!file.ext.empty()) return;
  std::string extension;
  // The path comes first, then the name: for the path /tmp/a1 and the name photo.png, the
  // extension is taken from the name.
  if (kbase::GetFileExtension(path, &extension) || kbase::GetFileExtension(file.name, &extension)) {
    file.ext = extension;
  }
}

}  // namespace

// The context is kept weakly, so a message under way doesn't prolong its life.
OutgoingMessage::OutgoingMessage(V2KIVChatroomContext& context, ServiceCall call,
                                 V2KIVChatroomMessage message,
                                 V2KIVChatroomSendMessageParams params,
                                 V2KIVSuccessCallback<V2KIVChatroomSendMessageResult> success,
                                 V2KIVProgressCallback progress)
    : context_(context.weak_from_this()),
      call_(std::move(call)),
      success_(std::move(success)),
      progress_(std::move(progress)),
      request_(std::move(message), std::move(params)) {
  // Taken on the calling thread, so the wait for the misc thread lies between this time and the
  // sending time.
  request_.apiCallingTime = serverTime();
}

// The lock holds the context for the length of the step, so steps get it as a reference and must
// not store it. With the context gone or an exception thrown, the call fails here and no further
// step follows.
template <typename... Params, typename... Values>
void OutgoingMessage::run(void (OutgoingMessage::*step)(Params...), Values&&... values) {
  const auto context = context_.lock();
  if (!context) return call_.fail(makeError(V2KIV_ERROR_CODE_MISUSE, {"core", "null"}));
  try {
    (this->*step)(*context, std::forward<Values>(values)...);
  } catch (const std::exception& exception) {
    KLOG_ERR("[V2KIVChatroomServiceImpl({0})::sendMessage] exception: {1}", context->instanceId(),
             exception.what());
    call_.fail(makeError(V2KIV_ERROR_CODE_INTERNAL, {"reason", exception.what()}));
  }
}

void OutgoingMessage::start() { run(&OutgoingMessage::prepare); }

void OutgoingMessage::prepare(V2KIVChatroomContext& context) {
  if (!applyClientAntispam(context)) return;
  // Needed before the check for received messages, and later as the key for the upload, the record
  // of sent messages and the statistics.
  if (message_.messageClientId.empty()) message_.messageClientId = kbase::GenerateUUID();

  if (const V2KIVChatroomSendMessageParams& params = request_.params; params.locationInfo) {
    REQUIRE_OR_FAIL(call_,
                    params.locationInfo->x && params.locationInfo->y && params.locationInfo->z);
  }
  // Refuses an id that has come in already. An id that was sent before is let through and marked
  // as a resend in `send`.
  if (context.isMessageAlreadyReceived(message_.messageClientId)) {
    return call_.refuse("!context_->isMessageAlreadyReceived(message.messageClientId)",
                        V2KIV_ERROR_CODE_MISUSE);
  }
  // From here on the application's own values for sender, room and state are overwritten.
  message_.senderId = context.getEnterParams()->accountId;
  message_.senderClientType = kDesktopClientType;
  message_.roomId = context.getRoomId();
  if (message_.roomId.empty()) {
    return call_.refuse("!message.roomId.empty()", V2KIV_ERROR_CODE_ILLEGAL_STATE);
  }
  message_.sendingState = V2KIV_MESSAGE_SENDING_STATE_SENDING;
  message_.isSelf = true;

  if (needsUpload(message_.messageType)) {
    file_ = resolveFileAttachment(context, message_);
    if (!file_) return call_.refuse("fileAttachment != nullptr");
    // A file that has a url already, as after an earlier upload, is sent without another one.
    // `upload` leaves the first announcement to `startUpload`, so this path skips the one below.
    if (file_->url.empty()) return upload(context);
  }
  context.onSendMessage(message_);
  send(context);
}

// False means that the call has already been refused and the failed message announced, so the
// caller just has to stop.
bool OutgoingMessage::applyClientAntispam(V2KIVChatroomContext& context) {
  const bool hasText = message_.messageType == V2KIV_MESSAGE_TYPE_TEXT ||
                       message_.messageType == V2KIV_MESSAGE_TYPE_TIP;
  if (!request_.params.clientAntispamEnabled || !hasText) return true;

  // Kept as a member because `onSent` puts it into the result for the application.
  clientAntispamResult_ = context.antispam().checkTextAntispam(
      kstd::toStdString(message_.text), kstd::toStdString(request_.params.clientAntispamReplace));
  switch (clientAntispamResult_->operateType) {
    case V2KIV_CLIENT_ANTISPAM_OPERATE_CLIENT_SHIELD:
      message_.sendingState = V2KIV_MESSAGE_SENDING_STATE_FAILED;
      context.onSendMessage(message_);
      call_.refuse(
          "clientAntispamResult->operateType != V2KIV_CLIENT_ANTISPAM_OPERATE_CLIENT_SHIELD",
          V2KIV_ERROR_CODE_CLIENT_ANTISPAM);
      return false;
    // The replaced text is what gets announced and sent.
    case V2KIV_CLIENT_ANTISPAM_OPERATE_REPLACE:
      message_.text = clientAntispamResult_->replacedText;
      return true;
    // The text goes out unchanged, with a mark in the request for the service.
    case V2KIV_CLIENT_ANTISPAM_OPERATE_REPORT_ONLY:
      request_.clientAntispamHit = true;
      return true;
    default:
      return true;
  }
}

// The digest is made here, but callbacks may be reading the attachment, so it is written where they
// run.
void OutgoingMessage::upload(V2KIVChatroomContext& context) {
  if (file_->path.empty()) return call_.refuse("!fileAttachment->path.empty()");
  // Holds just the fields that describeLocalFile reads or fills, so this thread doesn't write to
  // the shared attachment.
  V2KIVMessageFileAttachment described;
  described.path = file_->path;
  described.md5 = file_->md5;
  described.size = file_->size;
  described.name = file_->name;
  described.ext = file_->ext;
  describeLocalFile(described);
  // Taken after the digest, so the reported duration leaves out the time for reading the file
  // here.
  uploadStart_ = NTPClock::GetLocalTimetick();
  context.dispatcher().postTask([self = shared_from_this(), described = std::move(described)] {
    self->run(&OutgoingMessage::startUpload, described);
  });
}

void OutgoingMessage::startUpload(V2KIVChatroomContext& context,
                                  const V2KIVMessageFileAttachment& described) {
  file_->md5 = described.md5;
  file_->size = described.size;
  file_->name = described.name;
  file_->ext = described.ext;
  announceUploadState(context, V2KIV_MESSAGE_ATTACHMENT_UPLOAD_STATE_UPLOADING);

  const auto storage = context.getStorage();
  // Goes through `onUploadFailed` so that the application also sees the failed state, not just the
  // error.
  if (!storage) return onUploadFailed(context, makeError(V2KIV_ERROR_CODE_FILE_UPLOAD_FAILED));
  const auto self = shared_from_this();
  // The client id is what cancelMessageAttachmentUpload uses to stop this upload.
  storage->upload(
      kstd::toStdString(message_.messageClientId), file_,
      [self](const kstd::string& /*url*/) { self->run(&OutgoingMessage::onUploaded); },
      [self](const V2KIVError& error) { self->run(&OutgoingMessage::onUploadFailed, error); },
      progress_);
}

void OutgoingMessage::onUploaded(V2KIVChatroomContext& context) {
  request_.attachUploadDuration =
      static_cast<uint64_t>(NTPClock::GetLocalTimetick() - uploadStart_);
  announceUploadState(context, V2KIV_MESSAGE_ATTACHMENT_UPLOAD_STATE_SUCCEEDED);
  // The storage has put the url into the attachment.
  updateFileAttachmentRaw(file_);
  // Comes last because the packet needs the attachment's text with the new url.
  send(context);
}

// The packet was never sent, so the id isn't recorded and no statistics event exists. A new
// attempt doesn't count as a resend on account of this one.
void OutgoingMessage::onUploadFailed(V2KIVChatroomContext& context, const V2KIVError& error) {
  message_.sendingState = V2KIV_MESSAGE_SENDING_STATE_FAILED;
  announceUploadState(context, V2KIV_MESSAGE_ATTACHMENT_UPLOAD_STATE_FAILED);
  call_.passOnFailure(error);
}

void OutgoingMessage::announceUploadState(V2KIVChatroomContext& context,
                                          V2KIVMessageAttachmentUploadState state) {
  // The state is kept in the attachment and in the message, and both must agree before the
  // announcement.
  file_->uploadState = state;
  message_.attachmentUploadState = state;
  context.onSendMessage(message_);
}

void OutgoingMessage::send(V2KIVChatroomContext& context) {
  // Has to be read before the outcome records this id, or a first attempt would look like a
  // resend.
  request_.resend = context.isMessageAlreadySent(message_.messageClientId);
  request_.sendTime = serverTime();
  // Follows the sending time, as the event copies the times from the request.
  startStatEvent();
  const auto self = shared_from_this();
  context.sendWaitablePacket<ChatroomSendMessageResponse>(
      request_,
      [self](ChatroomSendMessageResponse&& response) {
        self->run(&OutgoingMessage::onSent, std::move(response.result));
      },
      V2KIVFailureCallback(
          [self](const V2KIVError& error) { self->run(&OutgoingMessage::onSendFailed, error); }));
}

void OutgoingMessage::onSent(V2KIVChatroomContext& context, V2KIVChatroomSendMessageResult result) {
  context.recordSentMessage(message_.messageClientId);
  V2KIVChatroomMessage& recorded = result.message;
  // The packet can succeed while the service's antispam stops the message. The message is then
  // marked as failed, but the success callback still runs and carries the antispam result.
  recorded.sendingState = result.antispamResult.empty() ? V2KIV_MESSAGE_SENDING_STATE_SUCCEEDED
                                                        : V2KIV_MESSAGE_SENDING_STATE_FAILED;
  // The upload state and the attachment are taken from the local message, so the application keeps
  // seeing the object it saw during the upload.
  recorded.attachmentUploadState = message_.attachmentUploadState;
  recorded.attachment = message_.attachment;
  result.clientAntispamResult = std::move(clientAntispamResult_);

  // Read now because `result` is moved away before the statistics need it.
  const uint64_t messageTime = recorded.createTime;
  context.onSendMessage(recorded);
  call_.succeed(success_, std::move(result));
  finishStatEvent(base::core::LinkFrame::kSuccess, {}, messageTime);
}

void OutgoingMessage::onSendFailed(V2KIVChatroomContext& context, const V2KIVError& error) {
  // Recorded on failure too, so that another attempt with this id is marked as a resend.
  context.recordSentMessage(message_.messageClientId);
  message_.sendingState = V2KIV_MESSAGE_SENDING_STATE_FAILED;
  context.onSendMessage(message_);
  call_.fail(error);
  finishStatEvent(error.code, error.desc, /*messageTime=*/0);
}

void OutgoingMessage::startStatEvent() {
  kiv_statistics::StatReporter& reporter = kiv_statistics::GetStatReporter();
  // No event is made then, and finishStatEvent has nothing to do.
  if (!reporter.IsAccepting()) return;
  statEvent_ = std::make_shared<kiv_statistics::StatEventMsgSend>();
  statEvent_->client_id = kstd::toStdString(message_.messageClientId);
  statEvent_->key = statEvent_->client_id;
  statEvent_->user_id = kstd::toStdString(message_.senderId);
  statEvent_->type = kiv_statistics::ConversationType::kChatroom;
  // Reads the leading decimal digits: "123" gives 123, and an id that doesn't start with a number
  // gives 0.
  statEvent_->room_id = static_cast<int64_t>(std::strtoull(message_.roomId.c_str(), nullptr, 10));
  statEvent_->sender_times = {.api_calling_time = request_.apiCallingTime,
                              .send_time = request_.sendTime,
                              .attach_upload_duration = request_.attachUploadDuration};
  statEvent_->v2 = true;
  // Added unfinished, and completed by finishStatEvent when the outcome is known.
  reporter.AddEvent(statEvent_, /*finish_now=*/false);
}

void OutgoingMessage::finishStatEvent(uint32_t code, std::string_view failReason,
                                      uint64_t messageTime) {
  if (!statEvent_) return;
  statEvent_->api_callback_time = serverTime();
  statEvent_->msg_time = messageTime;
  statEvent_->result = static_cast<int32_t>(code);
  statEvent_->fail_reason = failReason;
  kiv_statistics::GetStatReporter().FinishEvent(std::move(statEvent_));
}

}  // namespace v2
