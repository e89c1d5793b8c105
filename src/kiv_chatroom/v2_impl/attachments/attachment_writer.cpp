/*
 * Builds an attachment's JSON text by merging. The present `raw` is parsed into an object, the
 * fields are assigned over its members, and the object is serialized again. One template does this
 * for the file classes, and the update functions store its result, so a second update starts from
 * the text of the first.
 */
#include "kiv_chatroom/v2_impl/attachments/attachment_writer.h"

#include <nlohmann/json.hpp>

#include "kiv_chatroom/v2_impl/attachments/attachment_keys.h"

namespace v2 {
namespace {

namespace key = attachment_key;
using nlohmann::json;

// Writing JSON recurses, and the text of a forwarded attachment is another user's.
constexpr int kMaxKeptDepth = 64;

// Text that is not JSON, is not an object or nests too deeply counts as an empty object, so the
// writer goes on with the fields alone.
json membersToKeep(const kstd::string& raw) {
  bool tooDeep = false;
  const auto watchDepth = [&tooDeep](int depth, json::parse_event_t, json&) {
    // Answering false makes the parser drop the value. The flag stays set after the first value
    // beyond the limit, so the deep part is not built into a tree.
    tooDeep = tooDeep || depth > kMaxKeptDepth;
    return !tooDeep;
  };
  json object = json::parse(raw.view(), watchDepth, /*allow_exceptions=*/false);
  if (tooDeep || !object.is_object()) return json::object();
  return object;
}

kstd::string toText(const json& object) {
  // By default dump throws on a string that is not UTF-8; `replace` lets the writers finish.
  return object.dump(/*indent=*/-1, ' ', /*ensure_ascii=*/false, json::error_handler_t::replace);
}

template <typename Attachment>
kstd::string fileText(const Attachment& file) {
  json object = membersToKeep(file.raw);
  object.erase(key::kPath);
  // Steps over one leading dot: ".png" and "png" are both written as "png".
  object[key::kExtension] = file.ext.c_str() + (file.ext[0] == '.' ? 1 : 0);
  object[key::kSize] = file.size;
  object[key::kMd5] = file.md5.c_str();
  object[key::kUrl] = file.url.c_str();
  object[key::kName] = file.name.c_str();
  object[key::kSceneName] = file.sceneName.c_str();
  object[key::kUploadState] = file.uploadState;
  if constexpr (requires { file.width; }) {
    object[key::kWidth] = file.width;
    object[key::kHeight] = file.height;
  }
  if constexpr (requires { file.duration; }) object[key::kDuration] = file.duration;
  return toText(object);
}

}  // namespace

// The template goes by the static type, so for an image passed here the width and height stay as
// `raw` has them.
kstd::string fileAttachmentToJsonText(const V2KIVMessageFileAttachment& attachment) {
  return fileText(attachment);
}

void updateFileAttachmentRaw(const kstd::shared_ptr<V2KIVMessageFileAttachment>& attachment) {
  attachment->raw = fileText(*attachment);
}

void updateImageAttachmentRaw(const kstd::shared_ptr<V2KIVMessageImageAttachment>& attachment) {
  attachment->raw = fileText(*attachment);
}

void updateAudioAttachmentRaw(const kstd::shared_ptr<V2KIVMessageAudioAttachment>& attachment) {
  attachment->raw = fileText(*attachment);
}

void updateVideoAttachmentRaw(const kstd::shared_ptr<V2KIVMessageVideoAttachment>& attachment) {
  attachment->raw = fileText(*attachment);
}

void updateLocationAttachmentRaw(
    const kstd::shared_ptr<V2KIVMessageLocationAttachment>& attachment) {
  json object = membersToKeep(attachment->raw);
  object[key::kLatitude] = attachment->latitude;
  object[key::kLongitude] = attachment->longitude;
  object[key::kAddress] = attachment->address.c_str();
  attachment->raw = toText(object);
}

}  // namespace v2
