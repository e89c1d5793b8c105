/*
 * Turns a message's JSON text into an attachment object. The message type picks the branch: files
 * and locations are read here field by field, notifications go to their own parser, and custom
 * messages are offered to the application's parsers in list order. Whichever branch ran, the text
 * is stored in `raw` at the end. Nothing is remembered between calls.
 */
#include "kiv_chatroom/v2_impl/attachments/attachment_parser.h"

#include <nlohmann/json.hpp>

#include "extension/log/log.h"
#include "kiv/v2/message.h"
#include "kiv_chatroom/v2_impl/attachments/attachment_keys.h"
#include "kiv_chatroom/v2_impl/attachments/json_fields.h"
#include "kiv_chatroom/v2_impl/attachments/notification_parser.h"

namespace v2 {
namespace {

namespace key = attachment_key;
using nlohmann::json;
using AttachmentPtr = kstd::shared_ptr<V2KIVMessageAttachment>;

void readFileAttachmentFields(V2KIVMessageFileAttachment& file, const json& object) {
  file.path = readJsonText(object, key::kPath);
  file.size = readJsonUInt64(object, key::kSize);
  file.md5 = readJsonText(object, key::kMd5);
  file.url = readJsonText(object, key::kUrl);
  file.name = readJsonText(object, key::kName);
  const kstd::string extension = readJsonText(object, key::kExtension);
  // Adds a dot unless the text is empty or already starts with one: "png" and ".png" both give
  // ".png", and "" stays "".
  file.ext = extension.empty() || extension[0] == '.' ? "" : ".";
  file.ext += extension;
  file.sceneName = readJsonText(object, key::kSceneName);
  file.uploadState = readJson32<V2KIVMessageAttachmentUploadState>(object, key::kUploadState);
}

template <typename Attachment>
AttachmentPtr parseFile(const kstd::string& raw) {
  // Text that is not JSON does not throw here. It gives a discarded value, and the first text
  // field read from that throws.
  const json object = parseJsonText(raw);
  auto file = kstd::make_shared<Attachment>();
  readFileAttachmentFields(*file, object);
  // Tested at compile time, so one template serves several file classes, and a class without these
  // members gets no code for them.
  if constexpr (requires { file->width; }) {
    file->width = readJson32<uint32_t>(object, key::kWidth);
    file->height = readJson32<uint32_t>(object, key::kHeight);
  }
  if constexpr (requires { file->duration; }) {
    file->duration = readJson32<uint32_t>(object, key::kDuration);
  }
  return file;
}

AttachmentPtr parseLocation(const kstd::string& raw) {
  const json object = parseJsonText(raw);
  auto location = kstd::make_shared<V2KIVMessageLocationAttachment>();
  location->latitude = readJsonDouble(object, key::kLatitude);
  location->longitude = readJsonDouble(object, key::kLongitude);
  // The two numbers above read as 0 from a value that is not an object, so it is this read that
  // rejects such text.
  location->address = readJsonText(object, key::kAddress);
  return location;
}

AttachmentPtr parseCustom(int32_t subType, const kstd::string& raw,
                          const CustomAttachmentParsers& parsers) {
  for (const auto& parser : parsers) {
    if (!parser) continue;
    // The try block stands inside the loop so that a parser that throws loses only its own turn,
    // and the next one is still asked.
    try {
      // The first parser that returns an attachment wins, so the order of the list matters.
      if (AttachmentPtr attachment = parser->parse(subType, raw)) return attachment;
    } catch (...) {
      KLOG_ERR("[parseMessageAttachment] a custom parser threw, subType: {0}", subType);
    }
  }
  return MakeMessageAttachment();
}

AttachmentPtr parseByType(int32_t messageType, int32_t subType, const kstd::string& raw,
                          const kstd::string& roomId, const CustomAttachmentParsers& parsers) {
  switch (messageType) {
    case V2KIV_MESSAGE_TYPE_IMAGE:
      return parseFile<V2KIVMessageImageAttachment>(raw);
    case V2KIV_MESSAGE_TYPE_AUDIO:
      return parseFile<V2KIVMessageAudioAttachment>(raw);
    case V2KIV_MESSAGE_TYPE_VIDEO:
      return parseFile<V2KIVMessageVideoAttachment>(raw);
    case V2KIV_MESSAGE_TYPE_FILE:
      return parseFile<V2KIVMessageFileAttachment>(raw);
    case V2KIV_MESSAGE_TYPE_LOCATION:
      return parseLocation(raw);
    case V2KIV_MESSAGE_TYPE_NOTIFICATION:
      return parseNotificationAttachment(parseJsonText(raw), roomId);
    case V2KIV_MESSAGE_TYPE_CUSTOM:
      return parseCustom(subType, raw, parsers);
    default:
      return MakeMessageAttachment();
  }
}

}  // namespace

AttachmentPtr MakeMessageAttachment() { return kstd::make_shared<V2KIVMessageAttachment>(); }

AttachmentPtr MakeMessageAttachment(const kstd::string& raw) {
  auto attachment = MakeMessageAttachment();
  attachment->raw = raw;
  return attachment;
}

AttachmentPtr parseMessageAttachment(int32_t messageType, int32_t subType, const kstd::string& raw,
                                     const kstd::string& roomId,
                                     const CustomAttachmentParsers& parsers) {
  AttachmentPtr attachment = parseByType(messageType, subType, raw, roomId, parsers);
  // Also replaces whatever a custom parser put into `raw`, so the attachment always carries the
  // text it was given with.
  if (attachment) attachment->raw = raw;
  return attachment;
}

}  // namespace v2
