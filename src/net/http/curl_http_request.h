#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "base/task_runner.h"
#include "net/http/curl_http_request_base.h"

namespace net {

// One HTTP or HTTPS request; it runs once. Make it with std::make_shared, call its setters and
// give it to URLSessionManager::PostRequest. Its callbacks, each of which may be empty, arrive as
// tasks on its task runner: by default that of the transfer thread, which they must not block.
class CurlHttpRequest : public CurlHttpRequestBase {
 public:
  // Called once. `headers` has the response's lines that hold exactly one colon; a value keeps its
  // leading blank and its line end. `body` is never null. `http_code` is the server's status, but
  // for a failed transfer `curl_code` stands in for a status of 0, 200 or 206.
  using CompletionCallback =
      std::function<void(const HttpHeaders& headers, const std::shared_ptr<std::string>& body,
                         int curl_code, int http_code, const ConnectionStatistics& statistics)>;
  // These two report when the transfer starts and then at most twice a second, so not necessarily
  // at its end. Sizes are in bytes and speeds in bytes a second.
  using ProgressCallback = std::function<void(double upload_total, double uploaded,
                                              double download_total, double downloaded)>;
  using SpeedCallback = std::function<void(double upload_speed, double download_speed)>;
  // Called once, before the completion; all zero unless the transfer succeeded.
  using TransferInfoCallback = std::function<void(double uploaded, double upload_speed,
                                                  double downloaded, double download_speed)>;

  struct BodyPiece {
    int status;
    int64_t content_length;  // Of the whole body; -1 when the server did not state it.
    std::string_view bytes;
  };
  // Called on the transfer thread, whatever the task runner. False, or an exception, ends the
  // transfer with kTransferSinkRefused.
  using BodySink = std::function<bool(const BodyPiece& piece)>;

  CurlHttpRequest(std::string url, CompletionCallback completion, ProgressCallback progress = {},
                  SpeedCallback speed = {}, TransferInfoCallback transfer_info = {},
                  HttpMethod method = HttpMethod::kGet);
  CurlHttpRequest(CompletionCallback completion, std::string url, ProgressCallback progress = {},
                  SpeedCallback speed = {}, TransferInfoCallback transfer_info = {},
                  HttpMethod method = HttpMethod::kGet);
  ~CurlHttpRequest() override;

  // Streams the response's body to `sink`; the completion's body is then empty.
  void SetBodySink(BodySink sink) { sink_ = std::move(sink); }

  void SetTaskRunner(std::shared_ptr<base::TaskRunner> runner) { task_runner_ = std::move(runner); }
  const std::shared_ptr<base::TaskRunner>& task_runner() const { return task_runner_; }

  // For the session manager.
  void SetWatcher(std::weak_ptr<IURLSessionWatcher> watcher) { watcher_ = std::move(watcher); }
  void SetDestroyCallback(std::function<void(CurlHttpRequest*)> callback) {
    destroy_callback_ = std::move(callback);
  }

 protected:
  bool SetupSession() override;
  void OnSessionQueued() override;
  void CollectStatistics() override;
  void OnTransferSucceeded() override;
  void OnSessionClosed() override;

 private:
  struct Hooks;
  struct ProgressSample {
    base::TimeTicks time;
    double uploaded = 0;
    double downloaded = 0;
  };
  struct TransferTotals {
    double uploaded = 0;
    double upload_speed = 0;
    double downloaded = 0;
    double download_speed = 0;
  };

  void OnHeaderLine(std::string_view line);
  bool OnBodyBytes(std::string_view bytes);
  void NotifyProgress(double download_total, double downloaded, double upload_total,
                      double uploaded);
  void NotifyCompletion();
  void Deliver(base::Closure call, const base::Location& from_here = base::Location::Current());

  CompletionCallback completion_;
  ProgressCallback progress_;
  SpeedCallback speed_;
  TransferInfoCallback transfer_info_;
  BodySink sink_;
  std::shared_ptr<base::TaskRunner> task_runner_;
  std::weak_ptr<IURLSessionWatcher> watcher_;
  std::function<void(CurlHttpRequest*)> destroy_callback_;

  HttpHeaders response_headers_;
  const std::shared_ptr<std::string> response_body_ = std::make_shared<std::string>();
  base::TimeTicks queued_at_;
  ProgressSample last_sample_;
  TransferTotals totals_;
};

}  // namespace net
