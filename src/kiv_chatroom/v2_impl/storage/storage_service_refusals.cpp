// The operations that this build refuses.
#include "kiv_chatroom/v2_impl/storage/storage_service.h"
#include "kiv_chatroom/v2_impl/utilities/errors.h"

namespace v2 {

// Answers storage calls without touching any storage. Every method that takes a failure callback
// hands it a misuse error through context_->invokeCallback, together with the method's own name as
// a label. The success and progress callbacks stay unnamed in the signatures because nothing calls
// them. Methods without a failure callback have no way to report the refusal, so they return an
// empty value or do nothing.
void V2KIVStorageServiceImpl::addCustomStorageScene(kstd::string, uint64_t) {}

// The parameters are ignored and the task is value-initialized. Passing it on to uploadFile()
// leads to the failure callback there.
V2KIVUploadFileTask V2KIVStorageServiceImpl::makeUploadFileTask(V2KIVUploadFileParams) {
  return {};
}

void V2KIVStorageServiceImpl::uploadFile(V2KIVUploadFileTask, V2KIVSuccessCallback<kstd::string>,
                                         V2KIVFailureCallback failure, V2KIVProgressCallback) {
  // makeError() is called without a detail, so the error carries the code and its description but
  // adds no entry to the detail map.
  context_->invokeCallback("uploadFile", failure, makeError(V2KIV_ERROR_CODE_MISUSE));
}

void V2KIVStorageServiceImpl::cancelUploadFile(V2KIVUploadFileTask, V2KIVSuccessCallback<>,
                                               V2KIVFailureCallback failure) {
  // uploadFile() starts nothing, so there is no transfer to cancel, and this reports failure
  // rather than success.
  context_->invokeCallback("cancelUploadFile", failure, makeError(V2KIV_ERROR_CODE_MISUSE));
}

void V2KIVStorageServiceImpl::downloadFile(kstd::string, kstd::string,
                                           V2KIVSuccessCallback<kstd::string>,
                                           V2KIVFailureCallback failure, V2KIVProgressCallback) {
  context_->invokeCallback("downloadFile", failure, makeError(V2KIV_ERROR_CODE_MISUSE));
}

void V2KIVStorageServiceImpl::cancelDownloadFile(kstd::string, V2KIVSuccessCallback<>,
                                                 V2KIVFailureCallback failure) {
  context_->invokeCallback("cancelDownloadFile", failure, makeError(V2KIV_ERROR_CODE_MISUSE));
}

// A scene given to addCustomStorageScene() is not kept, so it does not show up here either.
kstd::vector<V2KIVStorageScene> V2KIVStorageServiceImpl::getStorageSceneList() { return {}; }

void V2KIVStorageServiceImpl::shortUrlToLong(kstd::string, V2KIVSuccessCallback<kstd::string>,
                                             V2KIVFailureCallback failure) {
  context_->invokeCallback("shortUrlToLong", failure, makeError(V2KIV_ERROR_CODE_MISUSE));
}

void V2KIVStorageServiceImpl::downloadAttachment(const V2KIVDownloadAttachmentParam&,
                                                 V2KIVSuccessCallback<kstd::string>,
                                                 V2KIVFailureCallback failure,
                                                 V2KIVProgressCallback) {
  context_->invokeCallback("downloadAttachment", failure, makeError(V2KIV_ERROR_CODE_MISUSE));
}

void V2KIVStorageServiceImpl::getImageThumbUrl(kstd::shared_ptr<V2KIVMessageAttachment>,
                                               kstd::optional<V2KIVSize>,
                                               V2KIVSuccessCallback<V2KIVResourceAddress>,
                                               V2KIVFailureCallback failure) {
  // The attachment is not looked at, so a null pointer gets the same answer as a real one.
  context_->invokeCallback("getImageThumbUrl", failure, makeError(V2KIV_ERROR_CODE_MISUSE));
}

void V2KIVStorageServiceImpl::getVideoCoverUrl(kstd::shared_ptr<V2KIVMessageAttachment>,
                                               kstd::optional<V2KIVSize>,
                                               V2KIVSuccessCallback<V2KIVResourceAddress>,
                                               V2KIVFailureCallback failure) {
  context_->invokeCallback("getVideoCoverUrl", failure, makeError(V2KIV_ERROR_CODE_MISUSE));
}

}  // namespace v2
