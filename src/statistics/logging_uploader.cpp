#include "statistics/logging_uploader.h"

#include <atomic>
#include <set>
#include <utility>
#include <vector>

#include "core_basics/global_config.h"
#include "core_basics/system_info.h"
#include "core_basics/url_session_holder.h"
#include "extension/deployment.h"
#include "extension/device/device_id.h"
#include "extension/device/uuid.h"
#include "extension/encrypt/digest.h"
#include "extension/file/app_data.h"
#include "extension/file/file_util.h"
#include "extension/json/json_util.h"
#include "extension/log/logger.h"
#include "extension/thread/thread_manager.h"
#include "net/http/url_session_manager.h"
#include "resilix/object_address.h"
#include "resilix/resilix_environment.h"
#include "statistics/events/logging_event.h"
#include "statistics/log_archive.h"

namespace kiv_statistics {
namespace {

using qz_resilix::UploadFileStatus;
using qz_resilix::UploadTicket;

constexpr int32_t kTokenRequestTimeoutMs = 5000;

constexpr std::pair<const char*, std::string UploadTicket::*> kTicketMembers[] = {
    {"xVltToken", &UploadTicket::token},
    {"bucket", &UploadTicket::bucket},
    {"fileName", &UploadTicket::object},
};

std::vector<std::string> ListLogFiles() {
  const std::string folder = kbase::GetAppDataPath();
  std::vector<std::string> paths;
  ListFolder(folder + "log", Listing::kFiles, paths);
  ListFolder(folder + "rsx_comp", Listing::kFilesBelow, paths);
  ListFolder(folder + "app", Listing::kEverythingBelow, paths);
  const auto custom =
      base::core::GlobalConfig::GetInstance()->customizeLogCollectionDirectory.load();
  if (custom && !custom->empty()) ListFolder(*custom, Listing::kEverythingBelow, paths);

  std::set<std::string> seen;
  std::erase_if(paths, [&seen](const std::string& path) { return !seen.insert(path).second; });
  return paths;
}

}  // namespace

// Its fields pass from step to step, and each step posts the next.
class LoggingUploader::Upload : public std::enable_shared_from_this<Upload> {
 public:
  Upload(StatReporter& reporter, std::shared_ptr<base::TaskRunner> runner, std::string app_key)
      : reporter_(reporter), runner_(std::move(runner)), app_key_(std::move(app_key)) {}

  void Begin() { Post(&Upload::ZipLogFiles); }
  void Abandon() { abandoned_ = true; }

 private:
  void Post(void (Upload::*step)()) {
    runner_->PostTask([self = shared_from_this(), step] {
      if (self->abandoned_) {
        KLOG_ERR("[LoggingUploader] kiv core is empty.");
      } else {
        std::invoke(step, *self);
      }
    });
  }

  void ZipLogFiles() {
    KLOG_APP("[LoggingUploader] zip log file before calc MD5.");
    kbase::Logger::GetInstance()->Flush();
    const std::vector<std::string> files = ListLogFiles();
    for (const std::string& file : files) KLOG_APP("{0}", file);
    archive_path_ = WriteLogArchive("kiv_zip_", files);
    if (archive_path_.empty()) {
      KLOG_ERR("[LoggingUploader] zip log file empty.");
      return;
    }
    Post(&Upload::CalcFileMd5);
  }

  void CalcFileMd5() {
    KLOG_APP("[LoggingUploader] calc upload file MD5 before upload.");
    archive_md5_ = kbase::GetFileMd5(archive_path_);
    KLOG_APP("[LoggingUploader] file MD5: {0}", archive_md5_);
    Post(&Upload::GetUploadParameter);
  }

  void GetUploadParameter() {
    Json::Value query;
    query["appkey"] = app_key_;
    query["sdktype"] = "im";
    query["sdkver"] = base::core::SystemInfo::GetSDKVersion();
    query["md5"] = archive_md5_;
    query["platform"] = "PC";
    query["deviceInfo"] = kbase::GetDeviceId();
    query["ext"] = "zip";
    const std::string body = kbase::ToCompactJsonLine(query);
    const std::string nonce = kbase::GenerateUUID();
    const std::string time = std::to_string(kbase::GetCurrentTimeMs() / 1000);
    const auto deployment = kbase::GetDeploymentSettings();

    const auto request = std::make_shared<net::CurlHttpRequest>(
        deployment->log_token_url,
        [self = shared_from_this()](const auto& /*headers*/, const auto& reply, int transfer_code,
                                    int result, const auto& /*statistics*/) {
          self->OnGetUploadParameter(*reply, transfer_code, result);
        });
    request->SetPostFields(body);
    request->AddHeaders({{"Content-Type", "application/json"},
                         {"AppKey", app_key_},
                         {"Nonce", nonce},
                         {"CurTime", time},
                         {"CheckSum", kbase::GetStringSha1(body + nonce + time +
                                                           deployment->log_checksum_secret)}});
    request->UseProcessProxy();
    request->SetTimeout(kTokenRequestTimeoutMs);
    base::core::GetURLSessionManager()->PostRequest(request);
  }

  void OnGetUploadParameter(const std::string& body, int transfer_code, int result) {
    if (transfer_code != net::kTransferOk || result != net::kHttpOk) {
      KLOG_ERR("[LoggingUploader] failed to get upload parameter. curl code: {0}, code: {1}",
               transfer_code, result);
      return;
    }
    Json::Value reply;
    if (!kbase::ParseJson(body, &reply)) {
      // Even a broken reply may hold the token.
      KLOG_ERR("[LoggingUploader] failed to parse upload parameter json string. content: {0}",
               std::to_string(body.size()) + " bytes");
      return;
    }
    const Json::Value* const data = kbase::FindJsonMember(reply, "data");
    if (!data) {
      KLOG_ERR("[LoggingUploader] upload parameter has no [data] field.");
      return;
    }
    for (const auto& [name, member] : kTicketMembers) {
      ticket_.*member = kbase::JsonString(*data, name);
      if ((ticket_.*member).empty()) {
        KLOG_ERR("[LoggingUploader] upload parameter has no [{0}] field.", name);
        return;
      }
    }
    Post(&Upload::UploadLogFile);
  }

  void UploadLogFile() {
    const auto tool = qz_resilix::ResilixEnvironment::GetResilixToolObject();
    if (!tool) {
      KLOG_ERR("[LoggingUploader] kiv high availability tool is empty.");
      return;
    }
    const auto deployment = kbase::GetDeploymentSettings();
    tool->UploadFile({.file_path = archive_path_,
                      .token = ticket_.token,
                      .bucket = ticket_.bucket,
                      .object_name = ticket_.object,
                      .content_type = "application/x-zip",
                      .upload_host = deployment->upload_host,
                      .upload_url = "https://" + deployment->upload_host},
                     &OnUploadProgress,
                     std::bind_front(&Upload::OnUploadStatusChanged, shared_from_this()));
  }

  static void OnUploadProgress(int64_t total, int64_t transferred) {
    KLOG_APP("[LoggingUploader] upload log progress. total: {0}, transferred: {1}", total,
             transferred);
  }

  void OnUploadStatusChanged(UploadFileStatus status) {
    KLOG_ERR("[LoggingUploader] upload status changed, status: {0}", status);
    if (status == UploadFileStatus::kFinished) Post(&Upload::SubmitLogFile);
  }

  void SubmitLogFile() {
    auto event = std::make_shared<LoggingEvent>();
    event->log_size = kbase::GetFileSize(archive_path_);
    event->log_url =
        "https://" + qz_resilix::FillObjectPattern(qz_resilix::DefaultDownloadPattern(), ticket_);
    KLOG_APP("[LoggingUploader] submit log file: {0}, download URL: {1}", archive_path_,
             event->log_url);
    reporter_.AddEvent(std::move(event), /*finish_now=*/true);
    kbase::DeleteFile(archive_path_);
  }

  StatReporter& reporter_;  // For the steps only: they end with the uploader's thread.
  const std::shared_ptr<base::TaskRunner> runner_;
  const std::string app_key_;
  std::atomic<bool> abandoned_ = false;
  std::string archive_path_;
  std::string archive_md5_;
  UploadTicket ticket_;
};

LoggingUploader::LoggingUploader(StatReporter& reporter) : reporter_(reporter) {}

LoggingUploader::~LoggingUploader() { Stop(); }

void LoggingUploader::Start(const std::string& app_key) {
  std::lock_guard lock(mutex_);
  if (!upload_.expired()) return;
  if (!thread_) {
    auto thread = std::make_unique<kbase::FrameworkThread>("kiv_log_uploader");
    if (!thread->Start()) return;
    thread_ = std::move(thread);
  }
  const auto upload = std::make_shared<Upload>(reporter_, thread_->task_runner(), app_key);
  upload_ = upload;
  upload->Begin();
}

void LoggingUploader::Stop() {
  std::unique_lock lock(mutex_);
  if (const auto upload = std::exchange(upload_, {}).lock()) upload->Abandon();
  // Ends after the unlock: its step may be waiting for the reporter, and the reporter for us.
  const auto thread = std::move(thread_);
  lock.unlock();
}

bool LoggingUploader::IsUploading() const {
  std::lock_guard lock(mutex_);
  return !upload_.expired();
}

}  // namespace kiv_statistics
