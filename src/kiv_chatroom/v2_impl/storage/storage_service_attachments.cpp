// The files of attachments: their cache, their thumbnails and their covers.
#include <string>
#include <utility>

#include "base/files/file_util.h"
#include "core/runtime/kiv_core.h"
#include "extension/file/file_util.h"
#include "kiv_chatroom/v2_impl/services/service_call.h"
#include "kiv_chatroom/v2_impl/storage/chatroom_storage.h"
#include "kiv_chatroom/v2_impl/storage/storage_service.h"

namespace v2 {
namespace {

// These names are folders on the user's disk. Renaming one would leave files cached earlier
// unfound.
constexpr std::pair<V2KIVMessageAttachmentType, const char*> kCacheFolders[] = {
    {V2KIV_MESSAGE_ATTACHMENT_TYPE_IMAGE, "image"},
    {V2KIV_MESSAGE_ATTACHMENT_TYPE_AUDIO, "audio"},
    {V2KIV_MESSAGE_ATTACHMENT_TYPE_VIDEO, "video"},
    {V2KIV_MESSAGE_ATTACHMENT_TYPE_FILE, "file"},
};

// Null for a type without a folder, which getAttachmentCachePath turns into an empty path.
const char* cacheFolderOf(V2KIVMessageAttachmentType type) {
  for (const auto& [known, folder] : kCacheFolders) {
    if (known == type) return folder;
  }
  return nullptr;
}

// An attachment's md5 is whatever its sender wrote.
bool isFileName(const std::string& text) {
  // The text becomes the last part of a cache path, so it must not lead elsewhere: "../x" is
  // rejected for its slash, and ".." by name. Both kinds of slash count on every platform.
  return !text.empty() && text != "." && text != ".." && text.find_first_of("/\\") == text.npos;
}

}  // namespace

// Settles the target path first, answers at once if a file is already there, and otherwise starts
// a download with the md5 as its task id. The cover and the source of one video therefore cannot
// be downloaded at the same time: the second gets V2KIV_ERROR_CODE_RESOURCE_ALREADY_EXIST.
void V2KIVStorageServiceImpl::downloadAttachment(const V2KIVDownloadAttachmentParam& downloadParam,
                                                 V2KIVSuccessCallback<kstd::string> success,
                                                 V2KIVFailureCallback failure,
                                                 V2KIVProgressCallback progress) {
  const ServiceCall call(*context_, "v2::V2KIVStorageServiceImpl::downloadAttachment", failure);
  REQUIRE_OR_FAIL(call, downloadParam.attachment);
  // One side may be 0, but not both: {0, 200} passes, while {0, 0} and {-1, 200} fail. Leaving the
  // size out is allowed.
  if (const auto& assertThumbSize = downloadParam.thumbSize) {
    REQUIRE_OR_FAIL(call, assertThumbSize->width >= 0 && assertThumbSize->height >= 0);
    REQUIRE_OR_FAIL(call, assertThumbSize->width > 0 || assertThumbSize->height > 0);
  }
  const auto fileAttach =
      kstd::dynamic_pointer_cast<V2KIVMessageFileAttachment>(downloadParam.attachment);
  REQUIRE_OR_FAIL(call, fileAttach);
  // An image has no cover and a video no thumbnail, so each accepts its own preview kind or the
  // source. For other attachment types the kind is not checked here.
  if (fileAttach->attachmentType == V2KIV_MESSAGE_ATTACHMENT_TYPE_IMAGE) {
    REQUIRE_OR_FAIL(call, downloadParam.type == V2KIV_DOWNLOAD_ATTACHMENT_TYPE_THUMBNAIL ||
                              downloadParam.type == V2KIV_DOWNLOAD_ATTACHMENT_TYPE_SOURCE);
  } else if (fileAttach->attachmentType == V2KIV_MESSAGE_ATTACHMENT_TYPE_VIDEO) {
    REQUIRE_OR_FAIL(call, downloadParam.type == V2KIV_DOWNLOAD_ATTACHMENT_TYPE_VIDEO_COVER ||
                              downloadParam.type == V2KIV_DOWNLOAD_ATTACHMENT_TYPE_SOURCE);
  }
  const auto storage = context_->getStorage();
  REQUIRE_OR_FAIL(call, storage, V2KIV_ERROR_CODE_ILLEGAL_STATE);

  std::string savePath;
  // A given saveAs is final: if it is empty, the call fails below and does not fall back to the
  // cache.
  if (downloadParam.saveAs) {
    savePath = downloadParam.saveAs->c_str();
  } else if (!fileAttach->path.empty() &&
             downloadParam.type == V2KIV_DOWNLOAD_ATTACHMENT_TYPE_SOURCE) {
    // The attachment's own path stands for the source only. If a preview used it, an original
    // already there would be returned as the preview.
    savePath = fileAttach->path.c_str();
  } else {
    REQUIRE_OR_FAIL(call, !fileAttach->md5.empty());
    savePath = getAttachmentCachePath(*fileAttach, downloadParam.type);
  }
  // Also catches a cache path that could not be made, for instance because the type has no folder
  // or the md5 is no plain file name.
  REQUIRE_OR_FAIL(call, !savePath.empty());

  // Static because answerWithPath keeps the pointer until the download has ended.
  static constexpr char kName[] = "V2KIVStorageServiceImpl::downloadAttachment";
  // An existing file counts as the finished download, whatever it contains, so a file at saveAs is
  // not overwritten. No progress is reported in this case.
  if (kbase::FilePathExists(savePath, false)) {
    return context_->invokeCallback(kName, success, savePath);
  }
  storage->download(fileAttach->md5.c_str(), fileAttach->url.c_str(), savePath, downloadParam.type,
                    downloadParam.thumbSize ? *downloadParam.thumbSize : V2KIVSize(),
                    answerWithPath(kName, success, savePath), failure, progress);
}

// For a user directory "/u" and an image with md5 "ab12", the source goes to "/u/image/ab12" and
// the thumbnail to "/u/image/thumb_ab12".
std::string V2KIVStorageServiceImpl::getAttachmentCachePath(
    const V2KIVMessageFileAttachment& attachment, V2KIVDownloadAttachmentType kind) const {
  const auto core = context_->core();
  const char* const folderName = cacheFolderOf(attachment.attachmentType);
  const std::string md5 = attachment.md5.c_str();
  if (!core || !folderName || !isFileName(md5)) return {};

  const std::string folder =
      kbase::PathWithTrailingSeparator(core->GetUserDirectory()) + folderName;
  base::File::Error error = base::File::FILE_OK;
  // Succeeds as well when the folder already exists, so it can run before each download.
  if (!base::CreateDirectoryAndGetError(base::FilePath::FromUTF8Unsafe(folder), &error)) {
    KLOG_APP("Failed to create user cache directory: {0}, error code: {1}", folder, error);
    return {};
  }
  // Preview and source share the md5, and the prefix keeps them apart. The size is not part of the
  // name, so a cached preview also answers later requests for another size.
  const bool isPreview = kind == V2KIV_DOWNLOAD_ATTACHMENT_TYPE_THUMBNAIL ||
                         kind == V2KIV_DOWNLOAD_ATTACHMENT_TYPE_VIDEO_COVER;
  return folder + (isPreview ? "/thumb_" : "/") + md5;
}

void V2KIVStorageServiceImpl::getImageThumbUrl(kstd::shared_ptr<V2KIVMessageAttachment> attachment,
                                               kstd::optional<V2KIVSize> thumbSize,
                                               V2KIVSuccessCallback<V2KIVResourceAddress> success,
                                               V2KIVFailureCallback failure) {
  const ServiceCall call(*context_, "v2::V2KIVStorageServiceImpl::getImageThumbUrl", failure);
  REQUIRE_OR_FAIL(call, attachment);
  // Relies on the null check before it. The type is tested here because getPreviewUrl serves
  // images and videos alike and does not look at it.
  REQUIRE_OR_FAIL(call, attachment->attachmentType == V2KIV_MESSAGE_ATTACHMENT_TYPE_IMAGE);
  getPreviewUrl(call, attachment, V2KIV_DOWNLOAD_ATTACHMENT_TYPE_THUMBNAIL, thumbSize, success,
                failure);
}

void V2KIVStorageServiceImpl::getVideoCoverUrl(kstd::shared_ptr<V2KIVMessageAttachment> attachment,
                                               kstd::optional<V2KIVSize> thumbSize,
                                               V2KIVSuccessCallback<V2KIVResourceAddress> success,
                                               V2KIVFailureCallback failure) {
  const ServiceCall call(*context_, "v2::V2KIVStorageServiceImpl::getVideoCoverUrl", failure);
  REQUIRE_OR_FAIL(call, attachment);
  REQUIRE_OR_FAIL(call, attachment->attachmentType == V2KIV_MESSAGE_ATTACHMENT_TYPE_VIDEO);
  // Differs from the thumbnail query only in the required type and the kind passed on.
  getPreviewUrl(call, attachment, V2KIV_DOWNLOAD_ATTACHMENT_TYPE_VIDEO_COVER, thumbSize, success,
                failure);
}

void V2KIVStorageServiceImpl::getPreviewUrl(
    const ServiceCall& call, const kstd::shared_ptr<V2KIVMessageAttachment>& attachment,
    V2KIVDownloadAttachmentType kind, const kstd::optional<V2KIVSize>& thumbSize,
    const V2KIVSuccessCallback<V2KIVResourceAddress>& success,
    const V2KIVFailureCallback& failure) const {
  // The type is a plain field, which says nothing certain about the class.
  const auto fileAttach = kstd::dynamic_pointer_cast<V2KIVMessageFileAttachment>(attachment);
  REQUIRE_OR_FAIL(call, fileAttach);
  const auto storage = context_->getStorage();
  REQUIRE_OR_FAIL(call, storage, V2KIV_ERROR_CODE_ILLEGAL_STATE);
  // More lenient than downloadAttachment: a size of {0, 0} is treated like none and replaced by a
  // default V2KIVSize. One positive side is enough, so {0, 200} is passed on unchanged.
  const bool hasSize = thumbSize && (thumbSize->width > 0 || thumbSize->height > 0);
  storage->getThumbUrl(fileAttach->url.c_str(), kind, hasSize ? *thumbSize : V2KIVSize(), success,
                       failure);
}

}  // namespace v2
