#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace qz_resilix {

// The status of a request whose response had status 200 but was refused by its check.
inline constexpr int32_t kResponseRefused = -1;

// The request kind of the A/B-test client.
inline constexpr uint32_t kABTestRequestKind = 4;

// One response, for the sender to judge.
struct HttpRequestCheckParam {
  int32_t status_code = 0;
  std::string body;
  std::string url;
  std::string server_address;
  uint32_t attempt = 0;  // From 1.
};

struct HttpRequestCompleteParam {
  uint64_t duration = 0;  // Milliseconds, over all attempts.
  // The HTTP status, the transfer's error code when there was none, or kResponseRefused.
  int32_t status_code = 0;
  std::string message;  // Empty on success.
  std::string server_address;
  std::string body;
};

struct HttpRequest {
  uint32_t method = 0;  // 0 GET, 1 POST, 2 DELETE, 3 PUT, 4 PATCH.
  std::string url;
  std::string body;
  std::string headers;  // Lines of "Name: value".
  uint32_t kind = 0;    // Names the sender in exception records.
  // Accepts or refuses each response; one that refuses may set `retry` to ask for another attempt.
  // Without a check, status 200 is accepted.
  std::function<bool(const HttpRequestCheckParam&, bool& retry)> check;
  std::function<void(const HttpRequestCompleteParam&)> completion;
};

struct UploadFileParam {
  std::string file_path;
  std::string token;
  std::string bucket;
  std::string object_name;
  std::string content_type;
  std::string upload_host;  // For the "Host" header; may be empty.
  std::string upload_url;   // Scheme and host.
};

enum class UploadFileStatus : int32_t { kFailed = 3, kFinished = 4 };

// Transfers that belong to no instance. Any thread; callbacks run on the HTTP thread.
class IQZResilixTool {
 public:
  using UploadProgressCallback = std::function<void(int64_t total, int64_t transferred)>;
  using UploadStatusCallback = std::function<void(UploadFileStatus status)>;

  virtual ~IQZResilixTool() = default;

  virtual void CreateHttpRequest(std::shared_ptr<HttpRequest>& request) = 0;
  // Calls the completion once. A failure also raises an exception record.
  virtual void SendHttpRequest(const std::shared_ptr<HttpRequest>& request) = 0;

  // Sends a file to the object storage, reading its first block on this thread. `on_status` is
  // called once: inside this call when the upload cannot begin.
  virtual void UploadFile(const UploadFileParam& param, UploadProgressCallback on_progress,
                          UploadStatusCallback on_status) = 0;
};

}  // namespace qz_resilix
