#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "net/http/curl_http_request.h"
#include "resilix/file_channel.h"

namespace net {
class URLSessionManager;
}

namespace qz_resilix {

// What an upload and a download have in common: one request in flight, progress that only rises,
// measurements, and an end that comes once. Its request keeps it alive.
//
// It runs on `runner`; without one, on the thread that starts it and then on the HTTP thread.
class Transfer : public std::enable_shared_from_this<Transfer> {
 public:
  struct Observer {
    std::shared_ptr<base::TaskRunner> runner;
    FCSProgressCallback on_progress;
    std::function<void(const FCSResult&, const FCSMonitorResult&)> on_end;
  };

  virtual ~Transfer() = default;

  // Ends the transfer here and now, even in the middle of a request. On `runner` only.
  void Cancel() { End(EMResilixFCSErrorCode::kCancelled, "cancelled"); }

 protected:
  Transfer(Observer observer, uint32_t direction, std::string local_file);

  void Send(const std::shared_ptr<net::CurlHttpRequest>& request);
  void ReportProgress(int64_t transferred, int64_t total);
  void End(EMResilixFCSErrorCode code, std::string message);

  void NoteRequestHeaders(const net::HttpHeaders& headers);
  // Takes the figures of the request that has completed.
  void NoteResponse(const net::HttpHeaders& headers, int transfer_code, int http_code,
                    const net::ConnectionStatistics& statistics);
  // Why that request has failed.
  std::string DescribeFailure(const net::ConnectionStatistics& statistics) const;

  // The first step of End.
  virtual void OnEnding() {}

  bool has_ended() const { return ended_; }
  const std::shared_ptr<base::TaskRunner>& runner() const { return runner_; }
  template <typename Self>
  std::shared_ptr<Self> SharedAs() {
    return std::static_pointer_cast<Self>(shared_from_this());
  }

  FCSMonitorResult measurements_;
  std::string result_url_;

 private:
  const std::shared_ptr<base::TaskRunner> runner_;
  Observer observer_;
  // Weak, so that a transfer that outlasts the library's clean-up does not start a new engine.
  const std::weak_ptr<net::URLSessionManager> engine_;
  const int64_t start_tick_;
  std::weak_ptr<net::CurlHttpRequest> request_;
  int64_t reported_ = -1;
  bool ended_ = false;
};

}  // namespace qz_resilix
