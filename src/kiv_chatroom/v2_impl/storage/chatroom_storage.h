#pragma once

#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "kiv/v2/callbacks.h"
#include "kiv/v2/storage.h"
#include "kiv_chatroom/v2_impl/context/callback_dispatcher.h"

namespace qz_resilix {
class IQZResilixFCSService;
class IQZResilixObject;
struct _FCSChannelPack;
struct _IQZResilixFCSChannel;
}  // namespace qz_resilix

namespace v2 {

class V2KIVChatroomContext;

// The file transfers of one instance. The context makes it when the room is entered, keeps it
// across relogins and drops it when the room is left.
//
// Any thread. An operation ends in exactly one of `success` and `failure`, on the callback thread;
// `progress` runs on the file channel's thread. A task id is taken for as long as its transfer
// runs.
class V2KIVChatroomStorage : public std::enable_shared_from_this<V2KIVChatroomStorage> {
 public:
  explicit V2KIVChatroomStorage(const std::shared_ptr<V2KIVChatroomContext>& context);
  ~V2KIVChatroomStorage();

  // Sets the file channel up. Called once, on the core thread with the context's lock held, before
  // anyone else can reach the storage.
  void initialize();

  // Cancels the running transfers, waits for them and releases the file channel. Takes a second or
  // more, so the context's lock must not be held. A second call does nothing.
  void uninitialize();

  // Uploads the file at the attachment's path. The attachment gets its url just before `success`.
  void upload(const std::string& taskId,
              const kstd::shared_ptr<V2KIVMessageFileAttachment>& attachment,
              const V2KIVSuccessCallback<kstd::string>& success,
              const V2KIVFailureCallback& failure, const V2KIVProgressCallback& progress);
  void download(const std::string& taskId, const std::string& url, const std::string& savePath,
                V2KIVDownloadAttachmentType kind, V2KIVSize size,
                const V2KIVSuccessCallback<>& success, const V2KIVFailureCallback& failure,
                const V2KIVProgressCallback& progress);

  // These answer at once. The transfer reports its own end afterwards.
  void stopUpload(const std::string& taskId, const V2KIVSuccessCallback<>& success,
                  const V2KIVFailureCallback& failure);
  void stopDownload(const std::string& taskId, const V2KIVSuccessCallback<>& success,
                    const V2KIVFailureCallback& failure);

  // The file channel's answer, good or bad, comes on its own thread.
  void getThumbUrl(const std::string& url, V2KIVDownloadAttachmentType kind, V2KIVSize size,
                   const V2KIVSuccessCallback<V2KIVResourceAddress>& success,
                   const V2KIVFailureCallback& failure);

 private:
  using FileService = qz_resilix::IQZResilixFCSService;

  struct TransferTask {
    uint64_t handle = 0;
  };
  using TransferTasks = std::map<std::string, TransferTask>;

  void onChannelPack(const qz_resilix::_FCSChannelPack& pack);
  void answerChannel(const qz_resilix::_FCSChannelPack& answer);

  // The instance's file channel service, asked for anew at each call, so that the storage follows
  // the instance's object. Null once the teardown has begun, so that a late caller cannot reach
  // the service that the next entry's storage has set up. With the lock held.
  std::shared_ptr<FileService> fileService() const;
  // Why nothing can be transferred through `service`; empty when it can. With the lock held.
  std::optional<V2KIVError> checkChannel(const FileService* service) const;
  void stop(const char* name, TransferTasks& tasks, void (FileService::*cancel)(uint64_t),
            const std::string& taskId, const V2KIVSuccessCallback<>& success,
            const V2KIVFailureCallback& failure);
  static void forget(const std::weak_ptr<V2KIVChatroomStorage>& weakSelf,
                     TransferTasks V2KIVChatroomStorage::*tasks, const std::string& taskId);

  void stopAllTasks(FileService& service);
  void releaseService();

  const std::weak_ptr<V2KIVChatroomContext> context_;
  const uint32_t instanceId_;
  const CallbackDispatcher dispatcher_;

  // Never held while calling what may take the context's lock.
  mutable std::mutex mutex_;
  std::condition_variable taskEnded_;
  bool tornDown_ = false;
  // Null from the start of the teardown on.
  std::shared_ptr<qz_resilix::_IQZResilixFCSChannel> channel_;
  TransferTasks uploadTasks_;
  TransferTasks downloadTasks_;
};

}  // namespace v2
