// Scenes, and transfers by path and by address.
#include "kiv_chatroom/v2_impl/storage/storage_service.h"

#include <utility>

#include "core_basics/system_info.h"
#include "kiv_chatroom/v2_impl/protocol/requests.h"
#include "kiv_chatroom/v2_impl/services/service_call.h"
#include "kiv_chatroom/v2_impl/storage/chatroom_storage.h"
#include "kiv_chatroom/v2_impl/storage/short_url.h"

namespace v2 {

void V2KIVStorageServiceImpl::addCustomStorageScene(kstd::string sceneName, uint64_t expireTime) {
  const ApiTrace trace = openApiTrace("v2::V2KIVStorageServiceImpl::addCustomStorageScene");
  KLOG_APP("[V2KIVStorageServiceImpl({0})::addCustomStorageScene] sceneName: {1}, expireTime: {2}",
           instanceId_, sceneName, expireTime);
  // Like every text that crosses the interface, a name ends at its first NUL.
  sceneName = kstd::string(sceneName.c_str());
  // A name that is empty, or starts with a NUL, is dropped without an error, as this method has no
  // callback to report one.
  if (!sceneName.empty()) context_->addStorageScene({std::move(sceneName), expireTime});
}

// Returns copies of the scenes in the order in which the context's map yields them. The names used
// as keys are left out.
kstd::vector<V2KIVStorageScene> V2KIVStorageServiceImpl::getStorageSceneList() {
  const ApiTrace trace = openApiTrace("v2::V2KIVStorageServiceImpl::getStorageSceneList");
  const auto known = context_->getStorageSceneList();
  kstd::vector<V2KIVStorageScene> scenes;
  scenes.reserve(known.size());
  for (const auto& [name, scene] : known) scenes.push_back(scene);
  return scenes;
}

// Starts nothing. The generated UUID becomes the key of the upload in the storage, so the same
// task must be given to uploadFile and cancelUploadFile.
V2KIVUploadFileTask V2KIVStorageServiceImpl::makeUploadFileTask(V2KIVUploadFileParams params) {
  return {base::core::SystemInfo::GenerateUUID(), std::move(params)};
}

void V2KIVStorageServiceImpl::uploadFile(V2KIVUploadFileTask task,
                                         V2KIVSuccessCallback<kstd::string> success,
                                         V2KIVFailureCallback failure,
                                         V2KIVProgressCallback progress) {
  const ServiceCall call(*context_, "v2::V2KIVStorageServiceImpl::uploadFile", failure);
  const auto storage = context_->getStorage();
  REQUIRE_OR_FAIL(call, storage, V2KIV_ERROR_CODE_ILLEGAL_STATE);

  // Exists only to carry the path and scene into the storage. The storage writes the address into
  // it, but the application gets that address through success.
  const auto attachment = kstd::make_shared<V2KIVMessageFileAttachment>();
  attachment->path = task.uploadParams.filePath;
  // With no scene given, the attachment keeps the scene name it was constructed with, and the
  // storage looks that one up.
  if (!task.uploadParams.sceneName.empty()) attachment->sceneName = task.uploadParams.sceneName;
  storage->upload(task.taskId.c_str(), attachment, success, failure, progress);
}

// Only the task id counts; the upload parameters in the task are ignored.
void V2KIVStorageServiceImpl::cancelUploadFile(V2KIVUploadFileTask task,
                                               V2KIVSuccessCallback<> success,
                                               V2KIVFailureCallback failure) {
  const ServiceCall call(*context_, "v2::V2KIVStorageServiceImpl::cancelUploadFile", failure);
  const auto storage = context_->getStorage();
  REQUIRE_OR_FAIL(call, storage, V2KIV_ERROR_CODE_ILLEGAL_STATE);
  storage->stopUpload(task.taskId.c_str(), success, failure);
}

// The url doubles as the task id, which is how cancelDownloadFile finds the download. A second
// download of the same url is therefore refused while the first is running, even with another save
// path. Unlike downloadAttachment, this does not look for a file already at savePath.
void V2KIVStorageServiceImpl::downloadFile(kstd::string url, kstd::string savePath,
                                           V2KIVSuccessCallback<kstd::string> success,
                                           V2KIVFailureCallback failure,
                                           V2KIVProgressCallback progress) {
  const ServiceCall call(*context_, "v2::V2KIVStorageServiceImpl::downloadFile", failure);
  REQUIRE_OR_FAIL(call, !url.empty());
  REQUIRE_OR_FAIL(call, !savePath.empty());
  const auto storage = context_->getStorage();
  REQUIRE_OR_FAIL(call, storage, V2KIV_ERROR_CODE_ILLEGAL_STATE);
  storage->download(url.c_str(), url.c_str(), savePath.c_str(),
                    V2KIV_DOWNLOAD_ATTACHMENT_TYPE_SOURCE, {0, 0},
                    answerWithPath("V2KIVStorageServiceImpl::downloadFile", success, savePath),
                    failure, progress);
}

// Needs the same url that was given to downloadFile. Downloads of attachments run under their md5
// instead.
void V2KIVStorageServiceImpl::cancelDownloadFile(kstd::string url, V2KIVSuccessCallback<> success,
                                                 V2KIVFailureCallback failure) {
  const ServiceCall call(*context_, "v2::V2KIVStorageServiceImpl::cancelDownloadFile", failure);
  const auto storage = context_->getStorage();
  REQUIRE_OR_FAIL(call, storage, V2KIV_ERROR_CODE_ILLEGAL_STATE);
  REQUIRE_OR_FAIL(call, !url.empty());
  storage->stopDownload(url.c_str(), success, failure);
}

void V2KIVStorageServiceImpl::shortUrlToLong(kstd::string url,
                                             V2KIVSuccessCallback<kstd::string> success,
                                             V2KIVFailureCallback failure) {
  const ServiceCall call(*context_, "v2::V2KIVStorageServiceImpl::shortUrlToLong", failure);
  REQUIRE_OR_FAIL(call, !url.empty());
  // An address that is not marked short is answered with itself, and no request is sent.
  if (!isShortUrl(url.c_str())) return call.succeed(success, url);

  ShortURL2OriginalRequest request;
  request.url = std::move(url);
  // The member pointer names the field of the response that is handed to success.
  call.send<ShortURL2OriginalResponse>(*context_, request, std::move(success),
                                       &ShortURL2OriginalResponse::url);
}

// The storage invokes the returned function through the dispatcher, and the function then posts
// the path through it once more. It keeps name as a bare pointer, so the text must outlive the
// download: callers pass a literal or a static array. Without a success callback it returns an
// empty one, so there is nothing to wrap.
V2KIVSuccessCallback<> V2KIVStorageServiceImpl::answerWithPath(
    const char* name, const V2KIVSuccessCallback<kstd::string>& success,
    const kstd::string& path) const {
  if (!success) return {};
  return [dispatcher = context_->dispatcher(), name, success, path] {
    dispatcher.invokeCallback(name, success, path);
  };
}

}  // namespace v2
