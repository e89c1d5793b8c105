#include <cstdint>
#include <string_view>
#include <type_traits>

#include "kiv/v2/attachment.h"
#include "kiv/v2/notification.h"
#include "kiv_chatroom/v2_impl/log_json/log_json.h"

namespace v2 {
namespace {

void writeFields(JsonWriter& writer, const V2KIVMessageAttachment& attachment) {
  writer.write("raw", attachment.raw);
  writer.write("attachmentType", attachment.attachmentType);
}

void writeFields(JsonWriter& writer, const V2KIVMessageFileAttachment& attachment) {
  writeFields(writer, static_cast<const V2KIVMessageAttachment&>(attachment));
  writer.write("size", attachment.size);
  writer.write("md5", attachment.md5);
  writer.write("url", attachment.url);
  writer.write("name", attachment.name);
  writer.write("path", attachment.path);
  writer.write("ext", attachment.ext);
  writer.write("sceneName", attachment.sceneName);
  writer.write("uploadState", attachment.uploadState);
}

void writeFields(JsonWriter& writer, const V2KIVMessageImageAttachment& attachment) {
  writeFields(writer, static_cast<const V2KIVMessageFileAttachment&>(attachment));
  writer.write("width", attachment.width);
  writer.write("height", attachment.height);
}

void writeFields(JsonWriter& writer, const V2KIVMessageAudioAttachment& attachment) {
  writeFields(writer, static_cast<const V2KIVMessageFileAttachment&>(attachment));
  writer.write("duration", attachment.duration);
}

void writeFields(JsonWriter& writer, const V2KIVMessageVideoAttachment& attachment) {
  writeFields(writer, static_cast<const V2KIVMessageFileAttachment&>(attachment));
  writer.write("duration", attachment.duration);
  writer.write("width", attachment.width);
  writer.write("height", attachment.height);
}

void writeFields(JsonWriter& writer, const V2KIVMessageLocationAttachment& attachment) {
  writeFields(writer, static_cast<const V2KIVMessageAttachment&>(attachment));
  writer.write("latitude", attachment.latitude);
  writer.write("longitude", attachment.longitude);
  writer.write("address", attachment.address);
}

void writeFields(JsonWriter& writer, const V2KIVMessageTeamNotificationAttachment& attachment) {
  writeFields(writer, static_cast<const V2KIVMessageAttachment&>(attachment));
  writer.write("type", attachment.type);
  writer.write("serverExtension", attachment.serverExtension);
  writer.write("targetIds", attachment.targetIds);
  writer.write("chatBanned", attachment.chatBanned);
  writer.write("updatedTeamInfo", attachment.updatedTeamInfo);
}

void writeFields(JsonWriter& writer, const V2KIVMessageCallAttachment& attachment) {
  writeFields(writer, static_cast<const V2KIVMessageAttachment&>(attachment));
  writer.write("type", attachment.type);
  writer.write("channelId", attachment.channelId);
  writer.write("status", attachment.status);
  writer.write("durations", attachment.durations);
}

void writeFields(JsonWriter& writer, const V2KIVChatroomNotificationAttachment& attachment) {
  writeFields(writer, static_cast<const V2KIVMessageAttachment&>(attachment));
  writer.write("type", attachment.type);
  writer.write("targetIds", attachment.targetIds);
  writer.write("targetNicks", attachment.targetNicks);
  writer.write("targetTag", attachment.targetTag);
  writer.write("operatorId", attachment.operatorId);
  writer.write("operatorNick", attachment.operatorNick);
  writer.write("notificationExtension", attachment.notificationExtension);
  writer.write("tags", attachment.tags);
}

void writeFields(JsonWriter& writer,
                 const V2KIVChatroomMessageRevokeNotificationAttachment& attachment) {
  writeFields(writer, static_cast<const V2KIVChatroomNotificationAttachment&>(attachment));
  writer.write("messageClientId", attachment.messageClientId);
  writer.write("messageTime", static_cast<uint64_t>(attachment.messageTime));
}

void writeFields(JsonWriter& writer, const V2KIVChatroomQueueNotificationAttachment& attachment) {
  writeFields(writer, static_cast<const V2KIVChatroomNotificationAttachment&>(attachment));
  writer.write("elements", attachment.elements);
  writer.write("queueChangeType", attachment.queueChangeType);
}

void writeFields(JsonWriter& writer, const V2KIVChatroomMemberRoleUpdateAttachment& attachment) {
  writeFields(writer, static_cast<const V2KIVChatroomNotificationAttachment&>(attachment));
  writer.write("previousRole", attachment.previousRole);
  writer.write("currentMember", attachment.currentMember);
}

template <typename Attachment>
concept TellsOfBans = std::is_member_pointer_v<decltype(&Attachment::tempChatBanned)>;

template <TellsOfBans Attachment>
void writeFields(JsonWriter& writer, const Attachment& attachment) {
  writeFields(writer, static_cast<const V2KIVChatroomNotificationAttachment&>(attachment));
  writer.write("chatBanned", attachment.chatBanned);
  writer.write("tempChatBanned", attachment.tempChatBanned);
  writer.write("tempChatBannedDuration", static_cast<uint64_t>(attachment.tempChatBannedDuration));
}

template <typename Class>
void writeAs(JsonWriter& writer, std::string_view name, const V2KIVMessageAttachment& attachment,
             JsonFlags flags) {
  const auto* object = dynamic_cast<const Class*>(&attachment);
  if (!object) return;
  if (!flags.flatten) writer.startObject(name);
  writeFields(writer, *object);
  if (!flags.flatten) writer.endObject();
}

auto* writerOf(V2KIVMessageAttachmentType type) {
  switch (type) {
    case V2KIV_MESSAGE_ATTACHMENT_TYPE_FILE:
      return &writeAs<V2KIVMessageFileAttachment>;
    case V2KIV_MESSAGE_ATTACHMENT_TYPE_IMAGE:
      return &writeAs<V2KIVMessageImageAttachment>;
    case V2KIV_MESSAGE_ATTACHMENT_TYPE_AUDIO:
      return &writeAs<V2KIVMessageAudioAttachment>;
    case V2KIV_MESSAGE_ATTACHMENT_TYPE_VIDEO:
      return &writeAs<V2KIVMessageVideoAttachment>;
    case V2KIV_MESSAGE_ATTACHMENT_TYPE_LOCATION:
      return &writeAs<V2KIVMessageLocationAttachment>;
    case V2KIV_MESSAGE_ATTACHMENT_TYPE_TEAM_NOTIFICATION:
      return &writeAs<V2KIVMessageTeamNotificationAttachment>;
    case V2KIV_MESSAGE_ATTACHMENT_TYPE_CALL:
      return &writeAs<V2KIVMessageCallAttachment>;
    case V2KIV_MESSAGE_ATTACHMENT_TYPE_CHATROOM_NOTIFICATION:
      return &writeAs<V2KIVChatroomNotificationAttachment>;
    case V2KIV_MESSAGE_ATTACHMENT_TYPE_CHATROOM_MESSAGE_REVOKE:
      return &writeAs<V2KIVChatroomMessageRevokeNotificationAttachment>;
    case V2KIV_MESSAGE_ATTACHMENT_TYPE_CHATROOM_QUEUE:
      return &writeAs<V2KIVChatroomQueueNotificationAttachment>;
    case V2KIV_MESSAGE_ATTACHMENT_TYPE_CHATROOM_CHAT_BANNED:
      return &writeAs<V2KIVChatroomChatBannedNotificationAttachment>;
    case V2KIV_MESSAGE_ATTACHMENT_TYPE_CHATROOM_MEMBER_ENTER:
      return &writeAs<V2KIVChatroomMemberEnterNotificationAttachment>;
    case V2KIV_MESSAGE_ATTACHMENT_TYPE_CHATROOM_MEMBER_ROLE_UPDATE:
      return &writeAs<V2KIVChatroomMemberRoleUpdateAttachment>;
    default:
      return &writeAs<V2KIVMessageAttachment>;
  }
}

}  // namespace

void JsonWriter::write(std::string_view name,
                       const kstd::shared_ptr<V2KIVMessageAttachment>& attachment,
                       JsonFlags flags) {
  if (attachment && !isFull())
    writerOf(attachment->attachmentType)(*this, name, *attachment, flags);
}

}  // namespace v2
