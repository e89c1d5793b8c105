#include "resilix/file_channel_impl.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "core_basics/private_server_setting.h"
#include "core_basics/vlt_token_records.h"
#include "extension/deployment.h"
#include "extension/exception.h"
#include "extension/log/log.h"
#include "extension/thread/framework_thread.h"
#include "resilix/file_download.h"
#include "resilix/file_upload.h"
#include "resilix/resource_url.h"

namespace qz_resilix {
namespace {

using base::core::GetVltTokenRequest;

constexpr int32_t kAnswerOk = 200;

std::optional<UploadTicket> ReadTicket(std::string_view body) {
  base::core::GetVltTokenResponse response;
  try {
    response.unmarshal(kbase::Unpack(body));
  } catch (const kbase::KException&) {
    return std::nullopt;
  }
  if (response.tokens.empty()) return std::nullopt;
  return UploadTicket::FromToken(response.tokens.front());
}

}  // namespace

// The running transfers. The channel's thread only.
class FileChannel::Tasks : public std::enable_shared_from_this<Tasks> {
 public:
  Tasks(std::function<void(const _FCSChannelPack&)> send, FCSInitSettings settings)
      : send_(std::move(send)), settings_(std::move(settings)) {}

  const FCSInitSettings& settings() const { return settings_; }

  void Download(FCSTaskHandle task, const FCSDownloadParam& param, const net::HttpHeaders& headers,
                const MonitorCallback& monitor) {
    const auto download =
        std::make_shared<FileDownload>(Observe(task, param, monitor), param.save_path, param.kind);
    running_[task] = download;
    download->Start(ResourceUrl(settings_, param.url, param.kind, param.size), headers);
  }

  void Upload(FCSTaskHandle task, const FCSUploadParam& param, const MonitorCallback& monitor) {
    const auto upload = std::make_shared<FileUpload>(Observe(task, param, monitor), param.file_path,
                                                     param.mime_type);
    running_[task] = upload;
    awaiting_token_[task] = upload;

    // One token at a time: a stock of them could go stale in a room that sends few files.
    GetVltTokenRequest request(param.scene, SurvivalTime(param.scene));
    request.count = 1;
    kbase::PackBuffer buffer;
    kbase::Pack pack(buffer);
    request.marshal(pack);
    send_({.command = GetVltTokenRequest::kCommandId, .correlation = task, .data = pack.bytes()});
  }

  void OnToken(FCSTaskHandle task, int32_t code, const std::string& body) {
    const auto waiting = awaiting_token_.extract(task);
    if (!waiting) return;
    const auto ticket = code == kAnswerOk ? ReadTicket(body) : std::nullopt;
    if (!ticket) return waiting.mapped()->EndWithoutToken(code);
    waiting.mapped()->Start(DestinationOf(*ticket));
  }

  void Cancel(FCSTaskHandle task) {
    if (const auto found = running_.find(task); found != running_.end()) found->second->Cancel();
  }

  void CancelAll() {
    for (const auto& [task, transfer] : std::exchange(running_, {})) transfer->Cancel();
  }

 private:
  template <typename Param>
  Transfer::Observer Observe(FCSTaskHandle task, const Param& param,
                             const MonitorCallback& monitor) {
    return {.runner = base::ThreadTaskRunnerHandle::Get(),
            .on_progress = param.on_progress,
            .on_end = [self = shared_from_this(), task, monitor, on_result = param.on_result](
                          const FCSResult& result, const FCSMonitorResult& measurements) {
              self->running_.erase(task);
              self->awaiting_token_.erase(task);
              if (monitor) monitor(measurements);
              if (on_result) on_result(task, result);
            }};
  }

  uint32_t SurvivalTime(const std::string& scene) const {
    const auto found = std::ranges::find(settings_.scenes, scene, &FCSInitSettings::Scene::name);
    if (found == settings_.scenes.end()) return 0;
    return static_cast<uint32_t>(std::min<uint64_t>(found->expire_time, INT32_MAX));
  }

  FileUpload::Destination DestinationOf(const UploadTicket& ticket) const {
    std::string server = settings_.upload_address;
    if (server.empty()) server = settings_.upload_host;
    if (server.empty()) server = kbase::GetDeploymentSettings()->upload_host;
    std::string pattern =
        base::core::PrivateServerSetting::GetInstance()->load().vlt_download_address;
    if (pattern.empty()) pattern = DefaultDownloadPattern();
    return {.ticket = ticket,
            .server = WithScheme(server, settings_.use_https),
            .host = settings_.upload_host,
            .result_url = UploadedFileUrl(ticket, pattern, settings_.use_https)};
  }

  const std::function<void(const _FCSChannelPack&)> send_;
  const FCSInitSettings settings_;
  std::map<FCSTaskHandle, std::shared_ptr<Transfer>> running_;
  std::map<FCSTaskHandle, std::shared_ptr<FileUpload>> awaiting_token_;
};

FileChannel::FileChannel() = default;

FileChannel::~FileChannel() { Uninit(); }

bool FileChannel::Init(const std::shared_ptr<_IQZResilixFCSChannel>& channel,
                       FCSInitSettings settings) {
  std::lock_guard lock(mutex_);
  if (!channel || !channel->send || std::exchange(was_initialized_, true)) return false;
  tasks_ = std::make_shared<Tasks>(channel->send, std::move(settings));
  channel->receive = [weak = weak_from_this()](const _FCSChannelPack& answer) {
    if (const auto self = weak.lock()) self->OnAnswer(answer);
  };
  return true;
}

void FileChannel::Uninit() {
  std::unique_lock lock(mutex_);
  if (thread_) Post(&Tasks::CancelAll);
  const auto tasks = std::move(tasks_);
  // Ends after the unlock, once it has run what is queued: a callback may be calling in.
  const auto thread = std::move(thread_);
  lock.unlock();
}

void FileChannel::SetAuthType(int32_t type) {
  std::lock_guard lock(mutex_);
  auth_type_ = type;
}

void FileChannel::SetAuthInfo(const std::string& referer, const std::string& user_agent) {
  std::lock_guard lock(mutex_);
  referer_ = referer;
  user_agent_ = user_agent;
}

void FileChannel::SetUserInfo(const std::string& app_key, const std::string& account_id) {
  KLOG_PRO("[FileChannel] app key: {0}, account: {1}", kbase::MaskSecret(app_key), account_id);
}

void FileChannel::SetMonitorCallback(MonitorCallback callback) {
  std::lock_guard lock(mutex_);
  monitor_.swap(callback);
}

FCSTaskHandle FileChannel::StartDownload(FCSDownloadParam param) {
  std::lock_guard lock(mutex_);
  const FCSTaskHandle task = ++last_task_;
  const bool posted =
      Post([task, param = std::move(param), headers = AuthHeaders(),
            monitor = monitor_](Tasks& tasks) { tasks.Download(task, param, headers, monitor); });
  return posted ? task : 0;
}

FCSTaskHandle FileChannel::StartUpload(FCSUploadParam param) {
  std::lock_guard lock(mutex_);
  const FCSTaskHandle task = ++last_task_;
  const bool posted = Post([task, param = std::move(param), monitor = monitor_](Tasks& tasks) {
    tasks.Upload(task, param, monitor);
  });
  return posted ? task : 0;
}

void FileChannel::CancelDownload(FCSTaskHandle task) {
  std::lock_guard lock(mutex_);
  Post([task](Tasks& tasks) { tasks.Cancel(task); });
}

// The two kinds share one row of handles.
void FileChannel::CancelUpload(FCSTaskHandle task) { CancelDownload(task); }

bool FileChannel::GetThumbUrl(const std::string& url, FCSResourceKind kind, FCSSize size,
                              ThumbUrlCallback callback) {
  std::lock_guard lock(mutex_);
  return Post(
      [url, kind, size, callback = std::move(callback), headers = AuthHeaders()](Tasks& tasks) {
        if (!callback) return;
        if (url.empty() ||
            (kind != FCSResourceKind::kImageThumbnail && kind != FCSResourceKind::kVideoCover)) {
          return callback(EMResilixFCSErrorCode::kInvalidParam, url, {});
        }
        callback(EMResilixFCSErrorCode::kSuccess, ResourceUrl(tasks.settings(), url, kind, size),
                 headers);
      });
}

void FileChannel::OnAnswer(const _FCSChannelPack& answer) {
  std::lock_guard lock(mutex_);
  Post([task = answer.correlation, code = answer.code,
        body = std::string(answer.data)](Tasks& tasks) { tasks.OnToken(task, code, body); });
}

bool FileChannel::Post(std::function<void(Tasks&)> call) {
  if (!tasks_) return false;
  if (!thread_) {
    auto thread = std::make_unique<kbase::FrameworkThread>("kiv_file_channel");
    if (!thread->Start()) return false;
    thread_ = std::move(thread);
  }
  const auto runner = thread_->task_runner();
  return runner && runner->PostTask([tasks = tasks_, call = std::move(call)] { call(*tasks); });
}

net::HttpHeaders FileChannel::AuthHeaders() const {
  net::HttpHeaders headers;
  if (auth_type_ <= 0) return headers;
  if (!referer_.empty()) headers["Referer"] = referer_;
  if (!user_agent_.empty()) headers["User-Agent"] = user_agent_;
  return headers;
}

}  // namespace qz_resilix
