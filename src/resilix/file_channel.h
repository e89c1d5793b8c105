// The file channel: the transfers between one instance and the object storage.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "resilix/resilix_object.h"

namespace qz_resilix {

enum class EMResilixFCSErrorCode : int32_t {
  kSuccess = 0,
  kFailed = 1,  // The network or the storage.
  kCancelled = 2,
  kNoToken = 3,
  kFileError = 4,  // The local file.
  kInvalidParam = 5,
};

enum class FCSResourceKind : uint32_t { kSource = 0, kImageThumbnail = 1, kVideoCover = 2 };

// The queries with which the storage makes those two of a file.
inline constexpr char kImageThumbnailQuery[] = "imageView&thumbnail={x}x{y}";
inline constexpr char kVideoCoverQuery[] = "vframe&offset={offset}&resize={x}x{y}&type={type}";

struct FCSSize {
  int32_t width = 0;
  int32_t height = 0;
};

// Names a transfer of its service. Never 0.
using FCSTaskHandle = uint64_t;

// A request of service 6 to the link server, or its answer.
struct _FCSChannelPack {
  uint32_t command = 0;
  int32_t code = 0;          // Of an answer; 200 for success.
  uint64_t correlation = 0;  // An answer repeats its request's.
  std::string_view data;     // Valid during the call.
};

// The service's way to the link server. The host sets `send` before Init, which sets `receive`.
// Every request is to be answered, from any thread.
struct _IQZResilixFCSChannel {
  std::function<void(const _FCSChannelPack&)> send;
  std::function<void(const _FCSChannelPack&)> receive;
};

struct FCSInitSettings {
  struct Scene {
    std::string name;
    uint64_t expire_time = 0;  // Seconds that its files are kept; 0 for ever.
  };
  std::vector<Scene> scenes;

  // Blocks go to the address, else to the host, else to the deployment's upload host. The host also
  // goes into the "Host" header.
  std::string upload_address;
  std::string upload_host;
  bool use_https = true;

  // Files on these hosts are fetched from `accelerate_address` instead: a server, or a pattern with
  // "{bucket}" and "{object}".
  std::vector<std::string> accelerate_hosts;
  std::string accelerate_address;
  // Their queries ask for a thumbnail and a video's cover. Empty for the storage's usual ones.
  std::string image_thumbnail_template;
  std::string video_cover_template;
  std::string video_cover_type = "png";

  // These describe the host. Transfers keep no files of their own, go straight to their server, and
  // trust what the HTTP engine trusts.
  std::string ca_file_path;
  std::string working_folder;
  std::string lbs_address;
};

struct FCSResult {
  EMResilixFCSErrorCode code = EMResilixFCSErrorCode::kFailed;
  int32_t http_code = 0;  // The latest status, or the code of a broken transfer.
  std::string url;        // Of an upload, only when it succeeded.
  std::string message;
};

using FCSResultCallback = std::function<void(FCSTaskHandle task, const FCSResult& result)>;
// Bytes. They never fall, and reach the total only with success. The total is 0 while unknown.
using FCSProgressCallback = std::function<void(int64_t transferred, int64_t total)>;

struct FCSUploadParam {
  std::string file_path;
  std::string mime_type;  // May be empty.
  std::string scene;
  FCSResultCallback on_result;
  FCSProgressCallback on_progress;
};

struct FCSDownloadParam {
  std::string url;
  std::string save_path;  // Its folders are made. The file appears only when it is complete.
  FCSResourceKind kind = FCSResourceKind::kSource;
  FCSSize size;  // Of a thumbnail or a cover.
  FCSResultCallback on_result;
  FCSProgressCallback on_progress;
};

// The measurements of one attempt at a transfer. Times are in milliseconds.
struct FCSMonitorResult {
  static constexpr uint32_t kDownload = 0;
  static constexpr uint32_t kUpload = 1;

  uint32_t direction = kDownload;
  uint32_t secondary_kind = 0;  // Of a download, its FCSResourceKind.
  std::string remote_address;
  std::string local_file;
  std::string context;
  bool succeeded = false;
  uint64_t duration = 0;
  uint64_t full_size = 0;
  uint64_t start_time = 0;
  uint64_t transferred_size = 0;
  uint32_t retry_times = 0;
  // The rest is of the attempt's last request.
  uint32_t index = 0;
  uint64_t part_size = 0;
  std::string connect_ip;
  int64_t connect_latency = 0;
  int64_t handshake_latency = 0;
  int64_t transfer_latency = 0;
  int64_t dns_latency = 0;
  int32_t http_code = 0;
  int32_t external_code = 0;  // The transfer's code, or that of a refused token request.
  std::string exception;
  std::vector<std::string> request_headers;  // "Name: value", with the token masked.
  std::vector<std::string> response_headers;
};

// Any thread. Callbacks, which may be empty, run on the service's own thread and never inside a
// call. Each task that was started reports its result exactly once, also after a cancel or Uninit.
class IQZResilixFCSService : public IQZResilixService {
 public:
  using ThumbUrlCallback = std::function<void(EMResilixFCSErrorCode code, const std::string& url,
                                              const std::map<std::string, std::string>& headers)>;
  using MonitorCallback = std::function<void(const FCSMonitorResult&)>;

  // False without a way to send, and when it has been called before.
  virtual bool Init(const std::shared_ptr<_IQZResilixFCSChannel>& channel,
                    FCSInitSettings settings) = 0;
  // Cancels what is running and waits for the callbacks. The service is of no use afterwards.
  virtual void Uninit() = 0;

  // With a type above 0, downloads show the storage this referrer and user agent.
  virtual void SetAuthType(int32_t type) = 0;
  virtual void SetAuthInfo(const std::string& referer, const std::string& user_agent) = 0;
  // Names the user in the log. The storage knows the user by the token, and by nothing else.
  virtual void SetUserInfo(const std::string& app_key, const std::string& account_id) = 0;
  // Hears of each attempt just before its result.
  virtual void SetMonitorCallback(MonitorCallback callback) = 0;

  // 0, and no callback, before Init and after Uninit.
  virtual FCSTaskHandle StartDownload(FCSDownloadParam param) = 0;
  virtual FCSTaskHandle StartUpload(FCSUploadParam param) = 0;
  // Nothing happens to a task that has ended.
  virtual void CancelDownload(FCSTaskHandle task) = 0;
  virtual void CancelUpload(FCSTaskHandle task) = 0;

  // Tells the address of a thumbnail or a cover, and the headers that fetching it takes. False, and
  // no callback, before Init and after Uninit.
  virtual bool GetThumbUrl(const std::string& url, FCSResourceKind kind, FCSSize size,
                           ThumbUrlCallback callback) = 0;
};

}  // namespace qz_resilix
