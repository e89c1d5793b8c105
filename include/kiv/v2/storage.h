#pragma once

#include <cstdint>

#include "kiv/kstd/optional.h"
#include "kiv/kstd/shared_ptr.h"
#include "kiv/kstd/string.h"
#include "kiv/kstd/unordered_map.h"
#include "kiv/v2/attachment.h"

// The arguments and results of the storage service.
namespace v2 {

// A class of stored files. Every instance starts with "kiv_default_im", "kiv_default_profile_icon",
// "kiv_security" and "kiv_system_vlt_scene".
struct V2KIVStorageScene {
  kstd::string sceneName;
  // How long the storage keeps the scene's files; 0 for no limit.
  uint64_t expireTime = 0;
};

struct V2KIVUploadFileParams {
  kstd::string filePath;
  // Empty for the default scene.
  kstd::string sceneName;
};

struct V2KIVUploadFileTask {
  kstd::string taskId;
  V2KIVUploadFileParams uploadParams;
};

enum V2KIVDownloadAttachmentType : uint32_t {
  V2KIV_DOWNLOAD_ATTACHMENT_TYPE_SOURCE = 0,
  V2KIV_DOWNLOAD_ATTACHMENT_TYPE_THUMBNAIL = 1,
  V2KIV_DOWNLOAD_ATTACHMENT_TYPE_VIDEO_COVER = 2,
};

// In pixels. The default values are the size that is used when none is given.
struct V2KIVSize {
  int32_t width = 150;
  int32_t height = 0;
};

struct V2KIVDownloadAttachmentParam {
  kstd::shared_ptr<V2KIVMessageAttachment> attachment;
  V2KIVDownloadAttachmentType type = V2KIV_DOWNLOAD_ATTACHMENT_TYPE_SOURCE;
  // Of the thumbnail or the cover.
  kstd::optional<V2KIVSize> thumbSize;
  // Has no effect.
  kstd::optional<kstd::string> reserved;
  // Where to put the file. Without it: the attachment's own path, or else the user's cache.
  kstd::optional<kstd::string> saveAs;
};

struct V2KIVResourceAddress {
  kstd::string url;
  // What the file channel hands back with the address.
  kstd::unordered_map<kstd::string, kstd::string> extras;
};

}  // namespace v2
