/*
 * Runs each upload as a chain of steps: the file's MD5 when it is missing, opening the file, an
 * optional query for the offset to resume at, then one request per block, with each reply sending
 * the next. The entry travels in the task or reply handler that is pending, while the manager is
 * held only weakly, so its destruction drops the chain. Stopping shows as a null session manager,
 * which the steps look for; `mutex_` guards that pointer and the thread.
 */
#include "kiv_chatroom/kiv_chatroom_lib/http/http_manager.h"

#include <algorithm>
#include <utility>

#include "core_basics/url_session_holder.h"
#include "extension/json/json_util.h"
#include "extension/log/log.h"
#include "extension/strings/string_util.h"
#include "extension/thread/framework_thread.h"
#include "kiv_chatroom/kiv_chatroom_lib/http/mime_types.h"
#include "net/http/url_session_manager.h"
#include "resilix/block_upload.h"
#include "statistics/events/exception_events.h"

namespace kiv_chatroom {
namespace {

using qz_resilix::BlockUpload;
using Verdict = BlockUpload::Verdict;

constexpr base::TimeDelta kProgressInterval = base::TimeDelta::FromMilliseconds(200);

constexpr std::pair<const char*, uint32_t UploadData::*> kCustomSettings[] = {
    {"low_limit", &UploadData::low_limit},
    {"low_time", &UploadData::low_time},
    {"timeout", &UploadData::timeout},
};

// Fields whose member is absent or not a number keep their value. A -1 wraps to 4294967295, which
// is `kNotSet`, and so switches that setting off.
void ApplyCustomConfig(UploadData& data) {
  Json::Value config;
  if (!kbase::ParseJsonObject(data.custom_config, &config)) return;
  KLOG_APP("[http]set custom config, {0}", data.custom_config);
  for (const auto& [name, member] : kCustomSettings) {
    const Json::Value& value = kbase::JsonMember(config, name);
    if (value.isNumeric()) data.*member = static_cast<uint32_t>(kbase::JsonAsInt64(value));
  }
}

std::string ContentType(const UploadData& data) {
  if (!data.content_type.empty()) return data.content_type;
  std::string extension = data.file_ext;
  if (extension.empty()) kbase::GetFileExtension(data.file_path, &extension);
  return GetMimeType(kbase::MakeLowerString(extension));
}

// A plain cast would turn a value above INT32_MAX negative; 3000000000 becomes 2147483647 instead.
int32_t ToInt(uint32_t value) { return static_cast<int32_t>(std::min<uint32_t>(value, INT32_MAX)); }

void LogFailure(Verdict verdict, int http_code, const std::string& body) {
  if (verdict == Verdict::kReplyUnreadable) {
    KLOG_ERR("[http][HttpManager::OnCacheUploadBlockCompleted] Json parse error! content({0}):{1}",
             http_code, body);
  } else if (verdict == Verdict::kRefused) {
    KLOG_ERR("[http][HttpManager::OnCacheUploadBlockCompleted] error info:({0}){1}", http_code,
             body);
  } else {
    KLOG_ERR("[http][HttpManager::OnCacheUploadBlockCompleted] error");
  }
}

}  // namespace

// One upload. Its pending step or request owns it, so only one thread at a time has it.
struct HttpManager::UploadEntry {
  // `blocks` reads `data`, since `record` has been moved from by then; this needs `data` to stay
  // declared before `blocks`.
  explicit UploadEntry(UploadData record)
      : data(std::move(record)),
        blocks(std::make_unique<BlockUpload>(data.url, data.headers, ContentType(data),
                                             data.context)) {}

  // `sent` counts within the current request, so the offset of the block is added: 1048576 plus
  // 4096 sent reports 1052672.
  void OnUploadProgress(double /*to_send*/, double sent, double /*to_receive*/, double /*got*/) {
    const base::TimeTicks now = base::TimeTicks::Now();
    if (!data.progress_callback || !blocks || now - progress_time < kProgressInterval) return;
    progress_time = now;
    data.progress_callback(
        {blocks->offset() + static_cast<int64_t>(sent), blocks->total_size(), data.id});
  }

  void OnUploadSpeed(double upload_speed, double /*download_speed*/) const {
    if (data.speed_callback) data.speed_callback({static_cast<int64_t>(upload_speed), data.id});
  }

  void OnUploadTransferInfo(double /*uploaded*/, double /*upload_speed*/, double downloaded,
                            double download_speed) const {
    if (!data.transfer_info_callback) return;
    data.transfer_info_callback(
        {static_cast<int64_t>(download_speed), static_cast<int64_t>(downloaded), data.id});
  }

  // Must run once per upload, as it dereferences `blocks` and then resets it; callers return right
  // after it. The context and offset are saved first, so that the caller gets what a resumed
  // upload needs.
  void End(bool success, bool cancelled, int http_code = 0, const std::string& body = {}) {
    const int64_t total = blocks->total_size();
    data.context = blocks->context();
    data.final_offset = static_cast<uint64_t>(blocks->offset());
    // Let go before the callbacks run, since a completion may delete the file, as the log upload's
    // does.
    blocks.reset();
    if (success && !cancelled && data.progress_callback) {
      data.progress_callback({total, total, data.id});
    }
    if (data.completed_callback) {
      data.completed_callback({http_code, success, cancelled, body, data});
    }
  }

  UploadData data;
  std::unique_ptr<BlockUpload> blocks;  // Null after the end.
  base::TimeTicks progress_time;        // Of the latest block or report.
};

void HttpManager::Init() {
  Cleanup();
  auto session_manager = base::core::GetURLSessionManager();
  auto thread = std::make_shared<kbase::FrameworkThread>("kiv_http_helper_thread");
  thread->Start();
  std::lock_guard lock(mutex_);
  // The old values land in locals that outlive the lock, so they are destroyed after it is
  // released.
  session_manager_.swap(session_manager);
  helper_thread_.swap(thread);
}

// Both members are taken away under the lock, so queued tasks then find no session manager and
// cancel. The thread is stopped without the lock, because those tasks take it in
// `session_manager()` and would block while Stop waits for them.
void HttpManager::Cleanup() {
  std::unique_lock lock(mutex_);
  const auto session_manager = std::move(session_manager_);
  const auto thread = std::move(helper_thread_);
  lock.unlock();
  if (thread) thread->Stop();
}

// Hands out a copy, which keeps the engine alive for the caller even if Cleanup runs meanwhile.
std::shared_ptr<net::URLSessionManager> HttpManager::session_manager() const {
  std::lock_guard lock(mutex_);
  return session_manager_;
}

void HttpManager::UploadResourceRange(const UploadData& data) {
  const auto upload = std::make_shared<UploadEntry>(data);
  ApplyCustomConfig(upload->data);

  std::unique_lock lock(mutex_);
  const auto runner = helper_thread_ ? helper_thread_->task_runner() : nullptr;
  lock.unlock();
  // No callback runs for an upload that is dropped here.
  if (!runner) return;
  runner->PostTask([weak = weak_from_this(), upload] {
    const auto self = weak.lock();
    if (!self) return;
    upload->data.md5.empty() ? self->DoCalculateResourceMD5(upload) : self->DoStartUpload(upload);
  });
}

void HttpManager::DoCalculateResourceMD5(const Upload& upload) {
  if (IsStopping()) {
    KLOG_ERR("[http][HttpManager::DoCalculateResourceMD5] Is Stopping!");
    return upload->End(/*success=*/false, /*cancelled=*/true);
  }
  // The digest takes no part in the requests made here; it returns to the caller in the
  // completion's `data`.
  upload->data.md5 = kbase::GetFileMd5(upload->data.file_path);
  DoStartUpload(upload);
}

void HttpManager::DoStartUpload(const Upload& upload) {
  const UploadData& data = upload->data;
  if (!upload->blocks->Open(data.file_path)) {
    KLOG_ERR("[http][HttpManager::DoCheckUploadResource] invalid file handle, file_path:{0}",
             data.file_path);
    return upload->End(/*success=*/false, /*cancelled=*/false);
  }
  if (data.resume && !data.context.empty()) return DoCheckResourceCacheHit(upload);
  DoCacheUploadResource(upload);
}

void HttpManager::DoCheckResourceCacheHit(const Upload& upload) {
  const auto request = std::make_shared<net::CurlHttpRequest>(
      upload->data.context_url,
      [weak = weak_from_this(), upload](const auto& /*headers*/, const auto& body, int /*code*/,
                                        int http_code, const auto& /*statistics*/) {
        if (const auto self = weak.lock()) self->OnCheckResourceCacheHit(upload, http_code, *body);
      });
  request->AddHeaders(upload->data.headers);
  request->UseProcessProxy();
  Send(upload, request);
}

void HttpManager::OnCheckResourceCacheHit(const Upload& upload, int http_code,
                                          const std::string& body) {
  Json::Value reply;
  if (!kbase::ParseJson(body, &reply)) {
    KLOG_ERR("[http][HttpManager::OnCheckResourceCacheHit] Json parse error! content:{0}", body);
  }
  const Json::Value& offset = kbase::JsonMember(reply, "offset");
  // Anything but a 200 with a numeric offset is no failure: the upload goes on from where `blocks`
  // stands. A reply of {"offset": 4194304} moves it to byte 4194304 first.
  if (http_code == net::kHttpOk && offset.isNumeric()) {
    upload->blocks->ResumeAt(kbase::JsonAsInt64(offset));
  }
  DoCacheUploadResource(upload);
}

void HttpManager::DoCacheUploadResource(const Upload& upload) {
  const UploadData& data = upload->data;
  // Like the completion, the reports end with the manager.
  const auto report = [weak = weak_from_this(), upload](auto handler) {
    return [weak, upload, handler](auto... values) {
      if (const auto self = weak.lock()) (upload.get()->*handler)(values...);
    };
  };
  const auto request = upload->blocks->MakeBlockRequest(
      data.block_size,
      {.completion =
           [weak = weak_from_this(), upload](const auto& /*headers*/, const auto& body, int code,
                                             int http_code, const auto& /*statistics*/) {
             if (const auto self = weak.lock()) {
               self->OnCacheUploadBlockCompleted(upload, code, http_code, *body);
             }
           },
       .progress = report(&UploadEntry::OnUploadProgress),
       .speed = report(&UploadEntry::OnUploadSpeed),
       .transfer_info = report(&UploadEntry::OnUploadTransferInfo)});
  if (!request) {
    KLOG_ERR("[http][HttpManager::DoCacheUploadResource] read file failed at {0}, file_path:{1}",
             upload->blocks->offset(), data.file_path);
    return upload->End(/*success=*/false, /*cancelled=*/false);
  }
  // An empty block is logged but still sent, so the storage's reply decides how the upload ends.
  if (upload->blocks->block_length() == 0) {
    KLOG_WAR(
        "[http][HttpManager::DoCacheUploadResource] read file block empty({0}- {1}), "
        "file_path:{2}, id: {3}",
        upload->blocks->offset(), data.file_size, data.file_path, data.id);
  }
  // The two only work as a pair; with one of them unset neither is passed on.
  if (data.low_limit != UploadData::kNotSet && data.low_time != UploadData::kNotSet) {
    request->SetLowSpeedLimit(ToInt(data.low_limit), ToInt(data.low_time));
  }
  // Set before sending, as the HTTP thread may report at once. It restarts the interval, so a
  // block that is through within 200 ms gives no progress report.
  upload->progress_time = base::TimeTicks::Now();
  Send(upload, request);
}

void HttpManager::OnCacheUploadBlockCompleted(const Upload& upload, int transfer_code,
                                              int http_code, const std::string& body) {
  UploadData& data = upload->data;
  // The reply is taken in before any look at stopping, so that the bytes it confirms count in
  // `final_offset`.
  const Verdict verdict = upload->blocks->OnBlockReply(transfer_code, http_code, body);
  if (verdict == Verdict::kFileStored) {
    return upload->End(/*success=*/true, /*cancelled=*/false, http_code, body);
  }
  if (verdict != Verdict::kBlockStored) {
    LogFailure(verdict, http_code, body);
    // This upload is over, so the lower gear serves later ones, through `current_gear_`.
    if (data.auto_gear) ShiftGear(data, -1);
    return upload->End(/*success=*/false, /*cancelled=*/IsStopping(), http_code, body);
  }
  // The block was stored but the file is not complete, which is why `success` and `cancelled` are
  // both set.
  if (IsStopping()) return upload->End(/*success=*/true, /*cancelled=*/true, http_code, body);
  if (data.auto_gear) {
    // Also changes `block_size`, so the next request already uses the new gear's size.
    ShiftGear(data, +1);
    KLOG_PRO("#############{0}, current_gear:{1}", data.id, data.begin_gear);
  }
  DoCacheUploadResource(upload);
}

void HttpManager::Send(const Upload& upload, const std::shared_ptr<net::CurlHttpRequest>& request) {
  const auto engine = session_manager();
  if (!engine) return upload->End(/*success=*/false, /*cancelled=*/true);
  if (upload->data.timeout != UploadData::kNotSet) request->SetTimeout(ToInt(upload->data.timeout));
  request->SetUserData(kiv_statistics::EMExceptionService::kUpload);
  // Posting comes last: the reply may run on the HTTP thread before PostRequest returns, and the
  // entry is then no longer this thread's to touch.
  engine->PostRequest(request);
}

// SetGear clamps, so the result is read back rather than computed: a step down from gear 0 stays
// at 0. With several uploads under way, the latest shift decides what new ones start from.
void HttpManager::ShiftGear(UploadData& data, int32_t step) {
  data.SetGear(data.begin_gear + step);
  current_gear_ = data.begin_gear;
}

}  // namespace kiv_chatroom
