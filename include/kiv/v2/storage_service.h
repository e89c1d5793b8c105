#pragma once

#include <cstdint>

#include "kiv/kstd/optional.h"
#include "kiv/kstd/shared_ptr.h"
#include "kiv/kstd/string.h"
#include "kiv/kstd/vector.h"
#include "kiv/v2/attachment.h"
#include "kiv/v2/callbacks.h"
#include "kiv/v2/storage.h"

namespace v2 {

// Files on the service's object storage. Owned by its client. callbacks.h tells which thread
// answers.
//
// Transfers need an entered room: before the first entry and after an exit they fail with 190002,
// and those that are running when the room is left fail with 191002.
class V2KIVStorageService {
 public:
  // Adds a scene or changes its expiry; best done before entering. An empty name is ignored.
  virtual void addCustomStorageScene(kstd::string sceneName, uint64_t expireTime) = 0;

  // Gives the parameters a new task id. Nothing is checked or started.
  virtual V2KIVUploadFileTask makeUploadFileTask(V2KIVUploadFileParams params) = 0;

  // Uploads a file; `success` gets its url.
  //   191004  an empty task id or path; an unknown scene
  //   194001  the file does not exist
  //   191007  the task is already running
  //   191002  it was cancelled
  //   194006  the upload failed
  virtual void uploadFile(V2KIVUploadFileTask task, V2KIVSuccessCallback<kstd::string> success,
                          V2KIVFailureCallback failure, V2KIVProgressCallback progress) = 0;

  // Stops an upload, which then fails with 191002.
  //   191006  the task is not running
  virtual void cancelUploadFile(V2KIVUploadFileTask task, V2KIVSuccessCallback<> success,
                                V2KIVFailureCallback failure) = 0;

  // Downloads a file; `success` gets `savePath`. The file appears only when it is complete.
  //   191004  an empty url or path
  //   191007  this url is already being downloaded
  //   191002  it was cancelled
  //   194007  the download failed
  virtual void downloadFile(kstd::string url, kstd::string savePath,
                            V2KIVSuccessCallback<kstd::string> success,
                            V2KIVFailureCallback failure, V2KIVProgressCallback progress) = 0;

  // Stops a download, which then fails with 191002. To stop downloadAttachment(), pass the
  // attachment's md5 as `url`.
  //   191004  an empty url
  //   191006  no such download is running
  virtual void cancelDownloadFile(kstd::string url, V2KIVSuccessCallback<> success,
                                  V2KIVFailureCallback failure) = 0;

  // All scenes, sorted by name.
  virtual kstd::vector<V2KIVStorageScene> getStorageSceneList() = 0;

  // Asks the service for the address behind a short one. Any other address is handed back as it is,
  // without a request.
  //   191004  an empty url
  virtual void shortUrlToLong(kstd::string url, V2KIVSuccessCallback<kstd::string> success,
                              V2KIVFailureCallback failure) = 0;

  // Downloads the file of an attachment, its thumbnail or its cover; `success` gets the local path.
  // A file that is already there is taken as it is. Fails like downloadFile(), and with
  //   191004  no file attachment; a negative size, or 0 by 0; the cover of an image or the
  //           thumbnail of a video; no path to save to
  virtual void downloadAttachment(const V2KIVDownloadAttachmentParam& downloadParam,
                                  V2KIVSuccessCallback<kstd::string> success,
                                  V2KIVFailureCallback failure, V2KIVProgressCallback progress) = 0;

  // The address of an image's thumbnail, or of a video's cover. `success` and the failure 191006
  // come on a transfer thread, not on the callback thread.
  //   191004  no image, or no video, attachment
  //   191006  there is no such address
  virtual void getImageThumbUrl(kstd::shared_ptr<V2KIVMessageAttachment> attachment,
                                kstd::optional<V2KIVSize> thumbSize,
                                V2KIVSuccessCallback<V2KIVResourceAddress> success,
                                V2KIVFailureCallback failure) = 0;
  virtual void getVideoCoverUrl(kstd::shared_ptr<V2KIVMessageAttachment> attachment,
                                kstd::optional<V2KIVSize> thumbSize,
                                V2KIVSuccessCallback<V2KIVResourceAddress> success,
                                V2KIVFailureCallback failure) = 0;

 protected:
  ~V2KIVStorageService() = default;
};

}  // namespace v2
