// The storage's life, and its dealings with the file channel.
#include "kiv_chatroom/v2_impl/storage/chatroom_storage.h"

#include <chrono>
#include <thread>
#include <utility>

#include "extension/device/uuid.h"
#include "kiv_chatroom/v2_impl/context/context.h"
#include "kiv_chatroom/v2_impl/protocol/requests.h"
#include "kiv_chatroom/v2_impl/storage/channel_settings.h"
#include "statistics/events/transfer_event.h"
#include "statistics/stat_reporter.h"

namespace v2 {
namespace {

using qz_resilix::_FCSChannelPack;

constexpr int32_t kAnswerOk = 200;
constexpr std::chrono::seconds kWaitForEachTask{5};
// Lets the results of the cancelled transfers reach the application.
constexpr std::chrono::seconds kPauseAfterStopping{1};

// The file channel unpacks its own replies.
struct FcsChannelResponse {
  // Copies the bytes, so the response owns its body and does not depend on the packet buffer.
  static FcsChannelResponse read(const kbase::Unpack& body, V2KIVChatroomContext&) {
    return {std::string(body.bytes())};
  }

  std::string body;
};

// Serves the log line in initialize(). A scene under the map key "a" becomes an object named "a"
// with its name and expiry inside.
std::string scenesToJson(const V2KIVChatroomContext::StorageScenes& scenes) {
  JsonWriter writer;
  writer.startObject();
  for (const auto& [name, scene] : scenes) {
    writer.startObject(name);
    writer.write("sceneName", scene.sceneName);
    writer.write("expireTime", scene.expireTime);
    writer.endObject();
  }
  writer.endObject();
  return writer.text();
}

// Bound to a weak pointer, so the monitor callback does not keep the instance alive; results that
// come after its end are dropped.
void onMonitorResult(const std::weak_ptr<V2KIVChatroomContext>& context,
                     const qz_resilix::FCSMonitorResult& attempt) {
  if (context.expired()) return;
  auto event = std::make_shared<kiv_statistics::StatEventVLT>(attempt);
  event->key = kbase::GenerateUUID();
  event->v2 = true;
  kiv_statistics::GetStatReporter().AddEvent(std::move(event), /*finish_now=*/true);
}

}  // namespace

V2KIVChatroomStorage::V2KIVChatroomStorage(const std::shared_ptr<V2KIVChatroomContext>& context)
    : context_(context), instanceId_(context->instanceId()), dispatcher_(context->dispatcher()) {}

V2KIVChatroomStorage::~V2KIVChatroomStorage() {
  // After uninitialize() the service may already belong to the next entry's storage, so it must
  // not be released a second time.
  if (!tornDown_) releaseService();
}

void V2KIVChatroomStorage::initialize() {
  KLOG_APP("[V2KIVChatroomStorage({0})] initialize", instanceId_);
  const auto context = context_.lock();
  if (!context) return;
  const auto service = std::static_pointer_cast<FileService>(context->getFcsChannel());
  if (!service) return;

  KLOG_APP("[V2KIVChatroomStorage({0})] storageScenes size: {1}", instanceId_,
           scenesToJson(context->getStorageSceneList()));
  channel_ = std::make_shared<qz_resilix::_IQZResilixFCSChannel>();
  // The storage owns the channel, so a strong capture would form a cycle and neither would be
  // freed. weak_from_this() needs an owning shared_ptr, which is why this cannot run in the
  // constructor.
  channel_->send = [weakSelf = weak_from_this()](const _FCSChannelPack& pack) {
    if (const auto self = weakSelf.lock()) self->onChannelPack(pack);
  };
  if (!service->Init(channel_, makeChannelSettings(*context))) {
    KLOG_APP("[V2KIVChatroomStorage({0})] fcsService->Init failed", instanceId_);
    return;
  }

  const auto option = context->getInitOption();
  // With a type of 0 or below, no custom authentication is set on the service.
  if (const V2KIVFcsOption& fcs = option->fcsOption; fcs.fcsAuthType > 0) {
    service->SetAuthInfo(fcs.customAuthRefer.c_str(), fcs.customAuthUA.c_str());
    service->SetAuthType(fcs.fcsAuthType);
  }
  service->SetUserInfo(option->appkey.c_str(), context->getEnterParams()->accountId.c_str());
  service->SetMonitorCallback(std::bind_front(onMonitorResult, context_));
}

void V2KIVChatroomStorage::onChannelPack(const _FCSChannelPack& pack) {
  const auto context = context_.lock();
  if (!context) return;
  // Command and correlation are copied from the pack, so the answer carries the same pair as the
  // question even though it comes later.
  const auto answer = [weakSelf = weak_from_this(), command = pack.command,
                       correlation = pack.correlation](int32_t code, std::string_view data) {
    if (const auto self = weakSelf.lock()) self->answerChannel({command, code, correlation, data});
  };
  // Either outcome is answered: a reply with 200 and its body, a failure with the error's code and
  // no data. The data is a view into the reply, good only while the answer is being delivered.
  context->sendWaitablePacket<FcsChannelResponse>(
      FcsChannelRequest(static_cast<uint8_t>(pack.command), std::string(pack.data)),
      [answer](const FcsChannelResponse& response) { answer(kAnswerOk, response.body); },
      ImmediateFailure{
          [answer](const V2KIVError& error) { answer(static_cast<int32_t>(error.code), {}); }});
}

void V2KIVChatroomStorage::answerChannel(const _FCSChannelPack& answer) {
  // The copied pointer keeps the channel alive if the teardown resets channel_ meanwhile, and the
  // lock is released before calling out. Once the teardown has begun, the copy is null and the
  // answer is dropped.
  std::unique_lock lock(mutex_);
  const auto channel = channel_;
  lock.unlock();
  if (channel && channel->receive) channel->receive(answer);
}

std::shared_ptr<V2KIVChatroomStorage::FileService> V2KIVChatroomStorage::fileService() const {
  const auto context = context_.lock();
  if (tornDown_ || !context) return nullptr;
  return std::static_pointer_cast<FileService>(context->getFcsChannel());
}

void V2KIVChatroomStorage::uninitialize() {
  std::unique_lock lock(mutex_);
  if (tornDown_) return;
  // Must come before tornDown_ is set, since fileService() returns null from then on and the
  // running transfers would not be cancelled.
  const auto service = fileService();
  tornDown_ = true;
  channel_.reset();
  // stopAllTasks() locks the same mutex, which is not recursive, so keeping it here would
  // deadlock.
  lock.unlock();
  if (service) stopAllTasks(*service);
  releaseService();
}

void V2KIVChatroomStorage::stopAllTasks(FileService& service) {
  std::unique_lock lock(mutex_);
  for (const auto& [taskId, task] : uploadTasks_) service.CancelUpload(task.handle);
  for (const auto& [taskId, task] : downloadTasks_) service.CancelDownload(task.handle);
  // Waiting gives up the mutex, so ending transfers can be taken off the maps. The limit is fixed
  // at the start: two uploads and one download allow up to 15 seconds. With no tasks it returns at
  // once, and after a timeout the teardown goes on regardless.
  taskEnded_.wait_for(lock, kWaitForEachTask * (uploadTasks_.size() + downloadTasks_.size()),
                      [this] { return uploadTasks_.empty() && downloadTasks_.empty(); });
  lock.unlock();
  std::this_thread::sleep_for(kPauseAfterStopping);
}

// Asks the context directly because fileService() returns null after tornDown_ is set. The service
// is uninitialized before the object releases it; if the context is gone, nothing is done.
void V2KIVChatroomStorage::releaseService() {
  const auto context = context_.lock();
  if (!context) return;
  const auto object = context->getResilixObject();
  const auto service = std::static_pointer_cast<FileService>(context->getFcsChannel());
  if (!object || !service) return;
  service->Uninit();
  object->ReleaseService(qz_resilix::ServiceType::kFileChannel);
}

}  // namespace v2
