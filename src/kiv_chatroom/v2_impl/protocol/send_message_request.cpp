#include <string>

#include "kiv_chatroom/v2_impl/attachments/attachment_writer.h"
#include "kiv_chatroom/v2_impl/protocol/protocol_json.h"
#include "kiv_chatroom/v2_impl/protocol/record_tags.h"
#include "kiv_chatroom/v2_impl/protocol/requests.h"
#include "kiv_chatroom/v2_impl/protocol/tag_writer.h"

namespace v2 {
namespace {

using namespace message_tag;

kstd::string attachmentText(const V2KIVMessageAttachment& attachment) {
  const auto* file = dynamic_cast<const V2KIVMessageFileAttachment*>(&attachment);
  return file && !file->path.empty() ? fileAttachmentToJsonText(*file) : attachment.raw;
}

void addMessage(const V2KIVChatroomMessage& message, TagWriter& tags) {
  tags.text(kClientId, message.messageClientId)
      .number(kType, static_cast<uint32_t>(message.messageType))
      .text(kText, message.text)
      .textIfSet(kServerExtension, message.serverExtension)
      .textIfSet(kCallbackExtension, message.callbackExtension);
  if (message.attachment) tags.text(kAttachment, attachmentText(*message.attachment));
  if (message.subType != 0) tags.number(kSubType, message.subType);
}

void addParams(const V2KIVChatroomSendMessageParams& params, TagWriter& tags) {
  const V2KIVMessageAntispamConfig& antispam = params.antispamConfig;
  tags.flag(kAntispamEnabled, antispam.antispamEnabled)
      .flag(kHasAntispamCustomMessage, antispam.antispamCustomMessage.has_value())
      .textIfSet(kAntispamCustomMessage, antispam.antispamCustomMessage)
      .textIfSet(kAntispamBusinessId, antispam.antispamBusinessId)
      .textIfSet(kAntispamCheating, antispam.antispamCheating)
      .textIfSet(kAntispamExtension, antispam.antispamExtension)
      .flag(kSkipHistory, !params.messageConfig.historyEnabled)
      .flag(kHighPriority, params.messageConfig.highPriority)
      .flag(kRouteEnabled, params.routeConfig.routeEnabled)
      .textIfSet(kRouteEnvironment, params.routeConfig.routeEnvironment)
      .text(kNotifyTargetTags, params.notifyTargetTags)
      .text(kReceiverIds, toJsonArrayString(params.receiverIds));
  if (const auto& location = params.locationInfo) {
    tags.fraction(kLocationX, location->x)
        .fraction(kLocationY, location->y)
        .fraction(kLocationZ, location->z);
  }
}

}  // namespace

void ChatroomSendMessageRequest::marshal(kbase::Pack& pack) const {
  TagWriter tags;
  addMessage(message, tags);
  addParams(params, tags);
  tags.flag(kResend, resend)
      .flag(kClientAntispamHit, clientAntispamHit)
      .text(kStatistics, R"({"statistics":{"apiCallingTime":)" + std::to_string(apiCallingTime) +
                             R"(,"attachUploadDuration":)" + std::to_string(attachUploadDuration) +
                             R"(,"sendTime":)" + std::to_string(sendTime) + "}}")
      .writeTo(pack);
}

}  // namespace v2
