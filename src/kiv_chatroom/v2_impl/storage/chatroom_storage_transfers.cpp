// Starting, stopping and ending the storage's transfers.
#include <utility>

#include "core_basics/system_info.h"
#include "extension/file/file_util.h"
#include "kiv_chatroom/v2_impl/context/context.h"
#include "kiv_chatroom/v2_impl/storage/chatroom_storage.h"
#include "kiv_chatroom/v2_impl/utilities/errors.h"
#include "resilix/file_channel.h"

namespace v2 {
namespace {

using qz_resilix::FCSResult;
using qz_resilix::FCSTaskHandle;
using ChannelCode = qz_resilix::EMResilixFCSErrorCode;

constexpr char kUploadName[] = "V2KIVChatroomStorage::upload";
constexpr char kDownloadName[] = "V2KIVChatroomStorage::download";
constexpr char kThumbUrlName[] = "V2KIVChatroomStorage::getThumbUrl";

// The detail is one pair: the parameter's name as the key and the fault, such as "null" or
// "empty()", as its text.
V2KIVError invalidParameter(const char* name, kstd::string fault) {
  return makeError(V2KIV_ERROR_CODE_INVALID_PARAMETER, {name, std::move(fault)});
}

V2KIVError illegalState(const char* missing) {
  return makeError(V2KIV_ERROR_CODE_ILLEGAL_STATE, {missing, "null"});
}

// Puts the channel's own code and the HTTP status into the detail as text, so failures that share
// one V2KIV code can still be told apart.
V2KIVError transferError(uint32_t code, const FCSResult& result, const std::string& url) {
  V2KIVError error = makeError(code, {"url", url});
  error.detail["errorCode"] = std::to_string(static_cast<int32_t>(result.code));
  error.detail["httpCode"] = std::to_string(result.http_code);
  return error;
}

// Takes the result by value because it may rewrite the code, and does so before anything reads it.
// A kNoToken that arrives while an exit is requested thus gives both V2KIV_ERROR_CODE_CANCELLED
// and an "errorCode" of kCancelled. When the context is already gone, kNoToken stays a failed
// upload.
V2KIVError uploadError(FCSResult result, const std::weak_ptr<V2KIVChatroomContext>& weakContext) {
  // Leaving the room closes the link, which fails a token request before the teardown cancels it.
  if (const auto context = weakContext.lock();
      result.code == ChannelCode::kNoToken && context && context->loginState().exitRequested) {
    result.code = ChannelCode::kCancelled;
  }
  V2KIVError error =
      transferError(result.code == ChannelCode::kCancelled ? V2KIV_ERROR_CODE_CANCELLED
                                                           : V2KIV_ERROR_CODE_FILE_UPLOAD_FAILED,
                    result, result.url);
  error.detail["message"] = result.message;
  return error;
}

// The address is the requested one, handed in by the caller, where uploadError has only the one in
// the result. A missing token is not turned into a cancellation here.
V2KIVError downloadError(const FCSResult& result, const std::string& url) {
  V2KIVError error = transferError(V2KIV_ERROR_CODE_FILE_DOWNLOAD_FAILED, result, url);
  // The description stays that of a failed download.
  if (result.code == ChannelCode::kCancelled) error.code = V2KIV_ERROR_CODE_CANCELLED;
  return error;
}

// Without an application callback the channel gets a null one. Progress runs right inside the
// channel's callback and does not pass through the dispatcher as the transfer results do.
qz_resilix::FCSProgressCallback asPercentage(uint32_t instanceId,
                                             const V2KIVProgressCallback& progress) {
  if (!progress) return nullptr;
  return [instanceId, progress](int64_t transferred, int64_t total) {
    // A report without a positive total has no percentage, and a total of 0 would divide by zero,
    // so it is dropped.
    if (total <= 0) return;
    // Multiplying first keeps the integer division useful: 1 of 3 bytes gives 100 / 3 = 33,
    // whereas 1 / 3 * 100 would give 0. The result is rounded down, so 999 of 1000 is still 99.
    runApplicationCode(instanceId, "progress callback",
                       [&] { progress(static_cast<uint32_t>(transferred * 100 / total)); });
  };
}

// The order matters, since each test relies on the one before it. An empty result means that the
// attachment may be dereferenced and its path existed at this moment.
std::optional<V2KIVError> checkFile(const V2KIVMessageFileAttachment* attachment) {
  if (!attachment) return invalidParameter("attachment", "null");
  if (attachment->path.empty()) return invalidParameter("attachment->path", "empty()");
  if (!kbase::FilePathExists(attachment->path.c_str(), false)) {
    return makeError(V2KIV_ERROR_CODE_FILE_NOT_FOUND, {"attachment->path", "not exist"});
  }
  return std::nullopt;
}

// Only an image without an extension is sniffed. Otherwise the type stays empty and goes to the
// channel like that.
std::string mimeTypeOf(const V2KIVMessageFileAttachment& attachment) {
  std::string type;
  if (attachment.ext.empty() && attachment.attachmentType == V2KIV_MESSAGE_ATTACHMENT_TYPE_IMAGE) {
    base::core::SystemInfo::SniffImageMimeType(attachment.path.c_str(), type);
  }
  return type;
}

}  // namespace

// Callers take the service from fileService() under mutex_ and must pass this check before they
// dereference it. The context is tested first, so when both are missing the error names "context".
std::optional<V2KIVError> V2KIVChatroomStorage::checkChannel(const FileService* service) const {
  if (context_.expired()) return illegalState("context");
  if (!service) return illegalState("fcsService");
  return std::nullopt;
}

// Each refusal goes to the failure callback through the dispatcher, and the method itself returns
// nothing. Once the channel has accepted the file, the outcome arrives through onUploadResult.
void V2KIVChatroomStorage::upload(const std::string& taskId,
                                  const kstd::shared_ptr<V2KIVMessageFileAttachment>& attachment,
                                  const V2KIVSuccessCallback<kstd::string>& success,
                                  const V2KIVFailureCallback& failure,
                                  const V2KIVProgressCallback& progress) {
  KLOG_APP("[V2KIVChatroomStorage({0})::upload] taskId: {1}, attachment: {2}", instanceId_, taskId,
           attachment ? attachment->raw.c_str() : "");
  const auto fail = [&](const V2KIVError& error) {
    dispatcher_.invokeCallback(kUploadName, failure, error);
  };
  if (taskId.empty()) return fail(invalidParameter("taskId", "empty()"));
  const auto context = context_.lock();
  // Looked up before mutex_ is taken, so the context is not asked for the scene with the lock
  // held. The answer is used only after the other checks, which lets a null attachment or a
  // missing file be reported first.
  const bool sceneExists =
      context && attachment && context->getStorageScene(attachment->sceneName.c_str());

  // Held from the duplicate check until the handle is stored. Otherwise two calls with the same id
  // could both find it free and both start an upload.
  std::lock_guard lock(mutex_);
  const auto service = fileService();
  if (const auto error = checkChannel(service.get())) return fail(*error);
  if (const auto error = checkFile(attachment.get())) return fail(*error);
  // A second upload under a running id is refused and leaves the first one alone. The id is free
  // again once forget has erased it.
  if (uploadTasks_.contains(taskId)) {
    return fail(makeError(V2KIV_ERROR_CODE_RESOURCE_ALREADY_EXIST, {"taskId", taskId}));
  }
  // The attachment can be dereferenced here only because checkFile has ruled out null.
  if (!sceneExists) return fail(invalidParameter("sceneName", attachment->sceneName));

  // Listeners read the attachment on the callback thread, so that is where it is written.
  V2KIVSuccessCallback<kstd::string> storeUrl;
  // With no success callback storeUrl stays empty, and then the address is not written into the
  // attachment either.
  if (success) {
    storeUrl = [attachment, success](kstd::string url) {
      attachment->url = url;
      success(std::move(url));
    };
  }
  // Holds the storage only weakly, so a running transfer does not keep it alive. The dispatcher is
  // copied, so the result can be posted even when the storage is gone.
  const auto onUploadResult = [weakSelf = weak_from_this(), weakContext = context_,
                               instanceId = instanceId_, dispatcher = dispatcher_, taskId, storeUrl,
                               failure](FCSTaskHandle handle, const FCSResult& result) {
    KLOG_APP(
        "[V2KIVChatroomStorage({0})::upload] result_callback fcsTaskId: {1}, errorCode: {2}, "
        "HTTP_CODE: {3}, url: {4}",
        instanceId, handle, result.code, result.http_code, result.url);
    forget(weakSelf, &V2KIVChatroomStorage::uploadTasks_, taskId);
    if (result.code == ChannelCode::kSuccess) {
      dispatcher.invokeCallback(kUploadName, storeUrl, result.url);
    } else {
      dispatcher.invokeCallback(kUploadName, failure, uploadError(result, weakContext));
    }
  };
  // The path and scene are cut at their first NUL by c_str().
  const FCSTaskHandle handle =
      service->StartUpload({.file_path = attachment->path.c_str(),
                            .mime_type = mimeTypeOf(*attachment),
                            .scene = attachment->sceneName.c_str(),
                            .on_result = onUploadResult,
                            .on_progress = asPercentage(instanceId_, progress)});
  // A zero handle means that the upload did not start. Nothing is recorded, so the same id can be
  // tried again.
  if (!handle) {
    return fail(makeError(V2KIV_ERROR_CODE_FILE_UPLOAD_FAILED, {"fcsTaskId", "invalid"}));
  }
  // Stored while mutex_ is still held. A result arriving early on another thread waits in forget
  // until the entry exists; if it could erase first, the entry would be added afterwards and block
  // the id for good.
  uploadTasks_[taskId] = {handle};
}

// Follows the same course as upload, but with its own table, so an upload and a download may share
// an id. The save path is not checked here.
void V2KIVChatroomStorage::download(const std::string& taskId, const std::string& url,
                                    const std::string& savePath, V2KIVDownloadAttachmentType kind,
                                    V2KIVSize size, const V2KIVSuccessCallback<>& success,
                                    const V2KIVFailureCallback& failure,
                                    const V2KIVProgressCallback& progress) {
  KLOG_APP("[V2KIVStorage::download] taskId: {0}, attachment: {1}", taskId, toJsonString(url));
  const auto fail = [&](const V2KIVError& error) {
    dispatcher_.invokeCallback(kDownloadName, failure, error);
  };
  if (taskId.empty()) return fail(invalidParameter("taskId", "empty()"));

  // Covers the duplicate check, the start and the storing of the handle, for the same reasons as
  // in upload.
  std::lock_guard lock(mutex_);
  const auto service = fileService();
  if (const auto error = checkChannel(service.get())) return fail(*error);
  if (url.empty()) return fail(invalidParameter("attachment->url", "empty()"));
  if (downloadTasks_.contains(taskId)) {
    return fail(makeError(V2KIV_ERROR_CODE_RESOURCE_ALREADY_EXIST, {"taskId", taskId}));
  }

  // Keeps a copy of the requested url for downloadError, since the parameter is a reference that
  // may not outlive this call.
  const auto onDownloadResult = [weakSelf = weak_from_this(), dispatcher = dispatcher_, taskId, url,
                                 success, failure](FCSTaskHandle handle, const FCSResult& result) {
    KLOG_APP(
        "[V2KIVStorage::download] result_callback fcsTaskId: {0}, errorCode: {1}, HTTP_CODE: {2}, "
        "url: {3}",
        handle, result.code, result.http_code, result.url);
    forget(weakSelf, &V2KIVChatroomStorage::downloadTasks_, taskId);
    if (result.code == ChannelCode::kSuccess) {
      dispatcher.invokeCallback(kDownloadName, success);
    } else {
      dispatcher.invokeCallback(kDownloadName, failure, downloadError(result, url));
    }
  };
  // The cast carries the number of kind over unchanged, so V2KIVDownloadAttachmentType and
  // FCSResourceKind must agree value by value.
  const FCSTaskHandle handle =
      service->StartDownload({.url = url,
                              .save_path = savePath,
                              .kind = static_cast<qz_resilix::FCSResourceKind>(kind),
                              .size = {size.width, size.height},
                              .on_result = onDownloadResult,
                              .on_progress = asPercentage(instanceId_, progress)});
  if (!handle) {
    return fail(makeError(V2KIV_ERROR_CODE_FILE_DOWNLOAD_FAILED, {"fcsTaskId", "invalid"}));
  }
  downloadTasks_[taskId] = {handle};
}

// Comes before the result is posted, so that whoever gets it can use the task id again at once.
void V2KIVChatroomStorage::forget(const std::weak_ptr<V2KIVChatroomStorage>& weakSelf,
                                  TransferTasks V2KIVChatroomStorage::*tasks,
                                  const std::string& taskId) {
  // Declared before the lock guard, so it is released after it. If this is the last reference, the
  // storage is destroyed only once its mutex has been unlocked.
  const auto self = weakSelf.lock();
  if (!self) return;
  std::lock_guard lock(self->mutex_);
  (*self.*tasks).erase(taskId);
  // Comes after the erase and under the lock, so a waiter on taskEnded_ that looks at the table
  // again finds the task gone.
  self->taskEnded_.notify_all();
}

void V2KIVChatroomStorage::stopUpload(const std::string& taskId,
                                      const V2KIVSuccessCallback<>& success,
                                      const V2KIVFailureCallback& failure) {
  KLOG_APP("[V2KIVChatroomStorage({0})::stopUpload] taskId: {1}", instanceId_, taskId);
  stop("V2KIVChatroomStorage::stopUpload", uploadTasks_, &FileService::CancelUpload, taskId,
       success, failure);
}

void V2KIVChatroomStorage::stopDownload(const std::string& taskId,
                                        const V2KIVSuccessCallback<>& success,
                                        const V2KIVFailureCallback& failure) {
  KLOG_APP("[V2KIVStorage::stopDownload] taskId: {0}", taskId);
  stop("V2KIVChatroomStorage::stopDownload", downloadTasks_, &FileService::CancelDownload, taskId,
       success, failure);
}

// Success means that the cancellation was handed to the channel, not that the transfer has ended.
// The entry stays until the transfer's own result reaches forget, so until then the id cannot be
// reused and a second stop still finds it. The transfer's failure callback is separate and gets
// its own result.
void V2KIVChatroomStorage::stop(const char* name, TransferTasks& tasks,
                                void (FileService::*cancel)(uint64_t), const std::string& taskId,
                                const V2KIVSuccessCallback<>& success,
                                const V2KIVFailureCallback& failure) {
  std::lock_guard lock(mutex_);
  const auto service = fileService();
  if (const auto error = checkChannel(service.get())) {
    return dispatcher_.invokeCallback(name, failure, *error);
  }
  // The iterator stays valid through the cancel call because forget needs the same mutex to erase
  // the entry.
  const auto task = tasks.find(taskId);
  if (task == tasks.end()) {
    return dispatcher_.invokeCallback(
        name, failure, makeError(V2KIV_ERROR_CODE_RESOURCE_NOT_EXIST, {"taskId", taskId}));
  }
  ((*service).*cancel)(task->second.handle);
  dispatcher_.invokeCallback(name, success);
}

// A single query without a task id: it enters neither table, so stop cannot reach it. The
// channel's answer is passed to the application directly from its callback, while a query that
// could not start is reported through the dispatcher.
void V2KIVChatroomStorage::getThumbUrl(const std::string& url, V2KIVDownloadAttachmentType kind,
                                       V2KIVSize size,
                                       const V2KIVSuccessCallback<V2KIVResourceAddress>& success,
                                       const V2KIVFailureCallback& failure) {
  // Captures no part of the storage except the instance id, so the answer does not depend on the
  // storage still existing.
  const auto onThumbUrlResult = [instanceId = instanceId_, success, failure](
                                    ChannelCode code, const std::string& address,
                                    const std::map<std::string, std::string>& extras) {
    runApplicationCode(instanceId, "callback", [&] {
      if (code != ChannelCode::kSuccess) {
        if (failure) failure(makeError(V2KIV_ERROR_CODE_RESOURCE_NOT_EXIST, {"url", address}));
        return;
      }
      V2KIVResourceAddress result;
      result.url = address;
      // Copied pair by pair because the channel's map holds std strings and the result has its own
      // container.
      for (const auto& [name, value] : extras) result.extras[name] = value;
      if (success) success(std::move(result));
    });
  };

  std::lock_guard lock(mutex_);
  const auto service = fileService();
  std::optional<V2KIVError> error = checkChannel(service.get());
  // The service is dereferenced only when checkChannel found no error. A query that the channel
  // refuses is reported like a missing service.
  if (!error && !service->GetThumbUrl(url, static_cast<qz_resilix::FCSResourceKind>(kind),
                                      {size.width, size.height}, onThumbUrlResult)) {
    error = illegalState("fcsService");
  }
  if (error) dispatcher_.invokeCallback(kThumbUrlName, failure, *error);
}

}  // namespace v2
