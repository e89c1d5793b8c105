#include "kiv_chatroom/v2_impl/entry/message_creator_impl.h"

#include <algorithm>
#include <exception>
#include <string>
#include <utility>

#include "core_basics/ntp_clock.h"
#include "extension/device/uuid.h"
#include "extension/file/file_util.h"
#include "extension/log/log.h"
#include "kiv_chatroom/v2_impl/attachments/attachment_parser.h"
#include "kiv_chatroom/v2_impl/attachments/attachment_writer.h"
#include "kiv_chatroom/v2_impl/utilities/message_types.h"

namespace v2 {
namespace {

using Creator = V2KIVChatroomMessageUtilInternalImpl;
using AttachmentPtr = kstd::shared_ptr<V2KIVMessageAttachment>;

constexpr V2KIVMessageType kUnforwardableTypes[] = {
    V2KIV_MESSAGE_TYPE_NOTIFICATION, V2KIV_MESSAGE_TYPE_TIP, V2KIV_MESSAGE_TYPE_RESERVED,
    V2KIV_MESSAGE_TYPE_CALL};

V2KIVChatroomMessage newMessage(V2KIVMessageType type, AttachmentPtr attachment = nullptr) {
  V2KIVChatroomMessage message;
  message.messageClientId = kbase::GenerateUUID();
  message.createTime = NTPClock::GetInstance().GetTimestamp();
  message.messageType = type;
  message.attachment = std::move(attachment);
  return message;
}

V2KIVChatroomMessage newTextMessage(V2KIVMessageType type, const kstd::string& text) {
  V2KIVChatroomMessage message = newMessage(type);
  message.text = text;
  return message;
}

void fillFileAttachment(V2KIVMessageFileAttachment& file) {
  const std::string path = kstd::toStdString(file.path);
  file.md5 = kbase::GetFileMd5(path);
  file.size = static_cast<uint64_t>(kbase::GetFileSize(path));
  if (std::string name; file.name.empty() && kbase::GetFileNameOfPath(path, &name)) {
    file.name = name;
  }
  if (std::string extension; kbase::GetFileExtension(path, &extension)) file.ext = extension;
}

template <typename Attachment>
kstd::shared_ptr<Attachment> attachFile(const kstd::string& path, const kstd::string& name,
                                        const kstd::string& sceneName) {
  auto file = kstd::make_shared<Attachment>();
  file->path = path;
  file->name = name;
  if (!sceneName.empty()) file->sceneName = sceneName;
  fillFileAttachment(*file);
  return file;
}

// The application may have given a file-type message nothing but the text of its attachment.
kstd::shared_ptr<V2KIVMessageFileAttachment> fileOf(const V2KIVChatroomMessage& message) {
  if (auto file = kstd::dynamic_pointer_cast<V2KIVMessageFileAttachment>(message.attachment)) {
    return file;
  }
  try {
    return kstd::dynamic_pointer_cast<V2KIVMessageFileAttachment>(
        parseMessageAttachment(message.messageType, static_cast<int32_t>(message.subType),
                               message.attachment ? message.attachment->raw : "", {}, {}));
  } catch (const std::exception&) {
    return nullptr;
  }
}

// The message's file without its local path; empty when the file is not on the storage.
AttachmentPtr fileToForward(const V2KIVChatroomMessage& message) {
  const auto file = fileOf(message);
  if (!file) {
    KLOG_ERR(
        "[V2KIVChatroomMessageUtilInternalImpl::createForwardMessage] messageType: {0}, "
        "fileAttachment is null",
        message.messageType);
    return nullptr;
  }
  if (file->url.empty()) {
    KLOG_ERR(
        "[V2KIVChatroomMessageUtilInternalImpl::createForwardMessage] fileAttachment->url is "
        "empty");
    return nullptr;
  }
  file->path.clear();
  updateFileAttachmentRaw(file);
  return file;
}

}  // namespace

Creator::Result Creator::createTextMessage(kstd::string text) {
  KLOG_APP("[V2KIVChatroomMessageUtilInternalImpl::createTextMessage] text: {0}", text);
  return newTextMessage(V2KIV_MESSAGE_TYPE_TEXT, text);
}

Creator::Result Creator::createImageMessage(kstd::string imagePath, kstd::string name,
                                            kstd::string sceneName, uint32_t width,
                                            uint32_t height) {
  KLOG_APP(
      "[V2KIVChatroomMessageUtilInternalImpl::createImageMessage] imagePath: {0}, name: {1}, "
      "sceneName: {2}, width: {3}, height: {4}",
      imagePath, name, sceneName, width, height);
  const auto image = attachFile<V2KIVMessageImageAttachment>(imagePath, name, sceneName);
  image->width = width;
  image->height = height;
  updateImageAttachmentRaw(image);
  return newMessage(V2KIV_MESSAGE_TYPE_IMAGE, image);
}

Creator::Result Creator::createAudioMessage(kstd::string audioPath, kstd::string name,
                                            kstd::string sceneName, uint32_t duration) {
  KLOG_APP(
      "[V2KIVChatroomMessageUtilInternalImpl::createAudioMessage] audioPath: {0}, name: {1}, "
      "sceneName: {2}, duration: {3}",
      audioPath, name, sceneName, duration);
  const auto audio = attachFile<V2KIVMessageAudioAttachment>(audioPath, name, sceneName);
  audio->duration = duration;
  updateAudioAttachmentRaw(audio);
  return newMessage(V2KIV_MESSAGE_TYPE_AUDIO, audio);
}

Creator::Result Creator::createVideoMessage(kstd::string videoPath, kstd::string name,
                                            kstd::string sceneName, uint32_t duration,
                                            uint32_t width, uint32_t height) {
  KLOG_APP(
      "[V2KIVChatroomMessageUtilInternalImpl::createVideoMessage] videoPath: {0}, name: {1}, "
      "sceneName: {2}, duration: {3}, width: {4}, height: {5}",
      videoPath, name, sceneName, duration, width, height);
  const auto video = attachFile<V2KIVMessageVideoAttachment>(videoPath, name, sceneName);
  video->duration = duration;
  video->width = width;
  video->height = height;
  updateVideoAttachmentRaw(video);
  return newMessage(V2KIV_MESSAGE_TYPE_VIDEO, video);
}

Creator::Result Creator::createFileMessage(kstd::string filePath, kstd::string name,
                                           kstd::string sceneName) {
  KLOG_APP(
      "[V2KIVChatroomMessageUtilInternalImpl::createFileMessage] filePath: {0}, name: {1}, "
      "sceneName: {2}",
      filePath, name, sceneName);
  const auto file = attachFile<V2KIVMessageFileAttachment>(filePath, name, sceneName);
  updateFileAttachmentRaw(file);
  return newMessage(V2KIV_MESSAGE_TYPE_FILE, file);
}

Creator::Result Creator::createLocationMessage(double latitude, double longitude,
                                               kstd::string address) {
  KLOG_APP(
      "[V2KIVChatroomMessageUtilInternalImpl::createLocationMessage] latitude: {0}, longitude: "
      "{1}, address: {2}",
      latitude, longitude, address);
  const auto location = kstd::make_shared<V2KIVMessageLocationAttachment>();
  location->latitude = latitude;
  location->longitude = longitude;
  location->address = address;
  updateLocationAttachmentRaw(location);
  return newMessage(V2KIV_MESSAGE_TYPE_LOCATION, location);
}

Creator::Result Creator::createCustomMessage(kstd::string rawAttachment) {
  KLOG_APP("[V2KIVChatroomMessageUtilInternalImpl::createCustomMessage] rawAttachment: {0}",
           rawAttachment);
  return newMessage(V2KIV_MESSAGE_TYPE_CUSTOM, MakeMessageAttachment(rawAttachment));
}

Creator::Result Creator::createCustomMessage(AttachmentPtr attachment, int32_t subType) {
  KLOG_APP("[V2KIVChatroomMessageUtilInternalImpl::createCustomMessage] subType: {0}", subType);
  V2KIVChatroomMessage message = newMessage(V2KIV_MESSAGE_TYPE_CUSTOM, std::move(attachment));
  message.subType = static_cast<uint32_t>(std::max(subType, 0));
  return message;
}

Creator::Result Creator::createTipsMessage(kstd::string text) {
  KLOG_APP("[V2KIVChatroomMessageUtilInternalImpl::createTipsMessage] text: {0}", text);
  return newTextMessage(V2KIV_MESSAGE_TYPE_TIP, text);
}

Creator::Result Creator::createForwardMessage(V2KIVChatroomMessage message) {
  KLOG_APP("[V2KIVChatroomMessageUtilInternalImpl::createForwardMessage] messageClientId: {0}",
           message.messageClientId);
  if (std::ranges::count(kUnforwardableTypes, message.messageType) > 0) {
    KLOG_ERR(
        "[V2KIVChatroomMessageUtilInternalImpl::createForwardMessage] messageType: {0} can not be "
        "forwarded",
        message.messageType);
    return kstd::nullopt;
  }
  if (needsUpload(message.messageType)) {
    message.attachment = fileToForward(message);
    if (!message.attachment) return kstd::nullopt;
  }

  V2KIVChatroomMessage forward = newMessage(message.messageType, message.attachment);
  forward.text = message.text;
  forward.subType = message.subType;
  forward.attachmentUploadState = message.attachmentUploadState;
  return forward;
}

}  // namespace v2
