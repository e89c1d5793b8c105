/*
 * Checks the application's requests about stored files and passes them to the storage that the
 * context holds. A method with a failure callback opens a ServiceCall first and reports failed
 * checks through it. Those that need the storage fetch it from the context on each call and fail
 * with an illegal state when there is none. Transfers are known by a task id: a generated one for
 * uploads, the url for plain downloads and the md5 for attachments. Stopping one takes the same
 * id.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "kiv/v2/storage_service.h"
#include "kiv_chatroom/v2_impl/context/context.h"

namespace v2 {

// A forward declaration is enough, since the class appears here only as a reference parameter.
class ServiceCall;

// An instance's files on the object storage.
// Part of the client; its state is the context's. Any thread.
class V2KIVStorageServiceImpl final : public V2KIVStorageService {
 public:
  // The context must not be null, because its instance id is read at once. It is read from
  // context_, as the parameter has been moved from by then.
  explicit V2KIVStorageServiceImpl(std::shared_ptr<V2KIVChatroomContext> context)
      : context_(std::move(context)), instanceId_(context_->instanceId()) {}

  void addCustomStorageScene(kstd::string sceneName, uint64_t expireTime) override;
  V2KIVUploadFileTask makeUploadFileTask(V2KIVUploadFileParams params) override;
  void uploadFile(V2KIVUploadFileTask task, V2KIVSuccessCallback<kstd::string> success,
                  V2KIVFailureCallback failure, V2KIVProgressCallback progress) override;
  void cancelUploadFile(V2KIVUploadFileTask task, V2KIVSuccessCallback<> success,
                        V2KIVFailureCallback failure) override;
  void downloadFile(kstd::string url, kstd::string savePath,
                    V2KIVSuccessCallback<kstd::string> success, V2KIVFailureCallback failure,
                    V2KIVProgressCallback progress) override;
  void cancelDownloadFile(kstd::string url, V2KIVSuccessCallback<> success,
                          V2KIVFailureCallback failure) override;
  kstd::vector<V2KIVStorageScene> getStorageSceneList() override;
  void shortUrlToLong(kstd::string url, V2KIVSuccessCallback<kstd::string> success,
                      V2KIVFailureCallback failure) override;
  void downloadAttachment(const V2KIVDownloadAttachmentParam& downloadParam,
                          V2KIVSuccessCallback<kstd::string> success, V2KIVFailureCallback failure,
                          V2KIVProgressCallback progress) override;
  void getImageThumbUrl(kstd::shared_ptr<V2KIVMessageAttachment> attachment,
                        kstd::optional<V2KIVSize> thumbSize,
                        V2KIVSuccessCallback<V2KIVResourceAddress> success,
                        V2KIVFailureCallback failure) override;
  void getVideoCoverUrl(kstd::shared_ptr<V2KIVMessageAttachment> attachment,
                        kstd::optional<V2KIVSize> thumbSize,
                        V2KIVSuccessCallback<V2KIVResourceAddress> success,
                        V2KIVFailureCallback failure) override;

 private:
  // The storage reports a download without a value, and the application expects the path.
  V2KIVSuccessCallback<> answerWithPath(const char* name,
                                        const V2KIVSuccessCallback<kstd::string>& success,
                                        const kstd::string& path) const;
  // Makes the folder. Empty when the attachment has no place in the user's cache.
  std::string getAttachmentCachePath(const V2KIVMessageFileAttachment& attachment,
                                     V2KIVDownloadAttachmentType kind) const;
  // Shared end of the thumbnail and cover queries. It takes the ServiceCall its caller has opened,
  // so its checks fail through the same call.
  void getPreviewUrl(const ServiceCall& call,
                     const kstd::shared_ptr<V2KIVMessageAttachment>& attachment,
                     V2KIVDownloadAttachmentType kind, const kstd::optional<V2KIVSize>& thumbSize,
                     const V2KIVSuccessCallback<V2KIVResourceAddress>& success,
                     const V2KIVFailureCallback& failure) const;

  // Must stay declared before instanceId_: members are initialised in this order, and instanceId_
  // is read from this one.
  const std::shared_ptr<V2KIVChatroomContext> context_;
  const uint32_t instanceId_;
};

}  // namespace v2
