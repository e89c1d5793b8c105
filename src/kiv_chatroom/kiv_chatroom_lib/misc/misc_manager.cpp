/*
 * Packs the logs into an archive, uploads it through HttpManager and hands its address to the
 * room's misc service. A request first waits out a delay on the misc thread; then the archive is
 * made, the token fetched and the upload started, and the completion goes on from there. Only the
 * room's number is carried between these steps, so each looks the service up anew and stops if
 * there is none. The archive is deleted when there is no usable token, or else at the completion.
 */
#include "kiv_chatroom/kiv_chatroom_lib/misc/misc_manager.h"

#include <vector>

#include "core_basics/global_config.h"
#include "core_basics/private_server_setting.h"
#include "extension/deployment.h"
#include "extension/device/uuid.h"
#include "extension/file/app_data.h"
#include "extension/file/file_util.h"
#include "extension/log/logger.h"
#include "extension/thread/thread_manager.h"
#include "kiv_chatroom/kiv_chatroom_lib/http/http_manager.h"
#include "kiv_chatroom/kiv_chatroom_service/room_cores.h"
#include "kiv_chatroom/kiv_chatroom_service/service_loader.h"
#include "resilix/object_address.h"
#include "statistics/log_archive.h"

namespace kiv_chatroom {
namespace {

using qz_resilix::UploadTicket;

constexpr base::TimeDelta kPushDelay = base::TimeDelta::FromSeconds(1);
constexpr base::TimeDelta kFeedbackDelay = base::TimeDelta::FromSeconds(3);

// The logs of voice and video calls, where the application makes any.
constexpr const char* kCallLogs[] = {"krtc_net_detect.log", "krtc_vchat.log", "krtc_vchat_ex.log",
                                     "krtc_chat_session.log", "krtc_chat_session_ex.log"};

std::shared_ptr<service::MiscService> FindMiscService(int64_t room_id) {
  return service::GetService<service::MiscService>(service::GetCore(room_id));
}

std::string PackLogs() {
  using kiv_statistics::Listing;
  // Lines still buffered by the logger would otherwise be absent from the archive.
  kbase::Logger::GetInstance()->Flush();
  const std::string folder = kbase::GetAppDataPath();
  std::vector<std::string> files;
  ListFolder(folder + "log", Listing::kFiles, files);
  // These are named outright, not listed from a folder, so a name may have no file behind it.
  for (const char* name : kCallLogs) files.push_back(folder + name);
  ListFolder(folder + "rsx_comp", Listing::kFilesBelow, files);
  return kiv_statistics::WriteLogArchive("kiv_chatroom_zip_", files);
}

void SetDestination(const UploadTicket& ticket, UploadData& data) {
  const bool https = base::core::GlobalConfig::GetInstance()->useHttps;
  const auto private_server = base::core::PrivateServerSetting::GetInstance()->load();
  const std::string default_host = kbase::GetDeploymentSettings()->upload_host;
  std::string host;
  if (https) {
    host = private_server.enabled ? private_server.default_vlt_upload_host : default_host;
    if (host.empty()) KLOG_ERR("private true vlt upload host empty");
  }

  data.object = ticket.object;
  data.header_token = ticket.token;
  data.bucket = ticket.bucket;
  data.result_url = UploadedFileUrl(ticket, private_server.vlt_download_address, https);
  // The address uses the deployment's host in either case; the private server's host goes only
  // into the headers, and only with HTTPS.
  data.url = BlockUploadUrl(qz_resilix::WithScheme(default_host, https), ticket);
  data.headers = UploadHeaders(ticket, host);
}

}  // namespace

void MiscManager::OnUploadSDKLogPush(const service::UploaerSDKLogParam& push) {
  GetInstance()->Feedback(push.room_id, "", nullptr);
}

void MiscManager::Feedback(int64_t room_id, const std::string& text,
                           const std::function<void(int)>& callback) {
  KLOG_APP("##feedback:{0}", text);
  // An empty text waits one second, any other three.
  kbase::ThreadManager::PostDelayedTask(service::kMiscThread, ToWeakCallback([room_id, callback] {
                                          UploadSDKLog(room_id, callback);
                                        }),
                                        text.empty() ? kPushDelay : kFeedbackDelay);
}

void MiscManager::UploadSDKLog(int64_t room_id, const std::function<void(int)>& callback) {
  const auto misc = FindMiscService(room_id);
  if (!misc) return;
  const std::string archive = PackLogs();
  if (archive.empty()) return;
  // Left behind, such an archive would stay for good, and the server may ask again and again.
  const auto discard = [&archive] { kbase::DeleteFile(archive); };
  base::core::Property token;
  if (misc->GetToken(base::core::kDefaultVltScene, token) !=
      service::VltTokenCache::TokenResult::kOk) {
    discard();
    KLOG_WAR("[http]no upload token for the log, room: {0}", room_id);
    return;
  }
  const UploadTicket ticket = UploadTicket::FromToken(token);
  if (!ticket.IsUsable()) {
    KLOG_ERR("[http]the upload token names no usable bucket and object");
    return discard();
  }

  UploadData data;
  data.file_path = archive;
  // With the digest filled in here, HttpManager skips its own hashing step.
  data.md5 = kbase::GetFileMd5(archive);
  data.file_size = kbase::GetFileSize(archive);
  data.file_ext = "zip";
  data.id = kbase::GenerateUUID();
  SetDestination(ticket, data);
  data.ResetRetryTimes();
  // Needs `file_size` to be set. The size suggests gear 4 or more, but the manager's gear caps it:
  // that begins at 1, so with no earlier upload the log starts at gear 1.
  data.InitGear(/*from_zero=*/false);
  // Binds copies of the room's number and the callback, as the upload outlives this call.
  data.completed_callback = std::bind_front(OnUploadSDKLogCompleted, room_id, callback);

  KLOG_APP("[http]Http upload start {0}", data.id);
  KLOG_APP("[http]Send file {0}, size:{1}, max_retry_times:{2}, auto_gear:{3}, begin_gear:{4}",
           data.id, data.file_size, data.max_retry_times, data.auto_gear, data.begin_gear);
  HttpManager::GetInstance()->UploadResourceRange(data);
}

void MiscManager::OnUploadSDKLogCompleted(int64_t room_id, const std::function<void(int)>& callback,
                                          const UploadCompletedCallbackParam& result) {
  // Comes before the early return, so that a failed upload leaves no archive either.
  kbase::DeleteFile(result.data.file_path);
  const auto misc = FindMiscService(room_id);
  // `success` alone may mean that just the last block was stored, so `cancelled` must be false
  // too.
  if (!result.success || result.cancelled || !misc) return;
  misc->CommitSDKLogUrl(result.data.result_url, [callback](const service::FeedbackParam& reply) {
    if (callback) callback(reply.code);
  });
}

}  // namespace kiv_chatroom
