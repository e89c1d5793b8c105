/*
 * Sends single HTTP requests, with retries, and starts file uploads. SendHttpRequest copies the
 * request into an HttpExchange; each attempt posts a transfer whose completion leads to
 * OnResponse, which either begins the next attempt or builds the result, raises a record for a
 * failure and calls the completion. UploadFile keeps no state of its own: it translates parameters
 * and callbacks into those of a FileUpload.
 */
#include "resilix/resilix_tool_impl.h"

#include "core_basics/ntp_clock.h"
#include "core_basics/url_session_holder.h"
#include "extension/strings/string_util.h"
#include "net/http/curl_http_request.h"
#include "net/http/url_session_manager.h"
#include "resilix/file_upload.h"

namespace qz_resilix {
namespace {

using net::kHttpOk;

// For each attempt, not for the exchange: three attempts may take about 15 seconds.
constexpr int32_t kAttemptTimeoutMs = 5000;
// Counts the first attempt, so there are at most two retries.
constexpr uint32_t kMaxAttempts = 3;

// In the numbering of the statistics.
constexpr int32_t kHttpAction = 1;
constexpr int32_t kABTestService = 7;

// One request, through all its attempts. The running attempt's completion keeps it alive.
class HttpExchange : public std::enable_shared_from_this<HttpExchange> {
 public:
  HttpExchange(HttpRequest request, std::shared_ptr<IQZNetworkCommunicator> network)
      : request_(std::move(request)), network_(std::move(network)) {}

  void Attempt() {
    // shared_from_this needs an owner, so an exchange has to be made with make_shared before
    // Attempt is called.
    const auto transfer = std::make_shared<net::CurlHttpRequest>(
        request_.url, [self = shared_from_this()](
                          const auto& /*headers*/, const std::shared_ptr<std::string>& body,
                          int /*code*/, int status, const net::ConnectionStatistics& statistics) {
          self->OnResponse(status, *body, statistics);
        });
    transfer->SetPostFields(request_.body);
    // The cast relies on net::HttpMethod having the same numbers as HttpRequest::method.
    transfer->SetMethod(static_cast<net::HttpMethod>(request_.method));
    for (const std::string& line : kbase::StringTokenize(request_.headers, "\r\n")) {
      const size_t colon = line.find(':');
      if (colon == std::string::npos) continue;
      transfer->AddHeader(line.substr(0, colon), kbase::StringTrim(line.substr(colon + 1)));
    }
    transfer->UseProcessProxy();
    transfer->SetTimeout(kAttemptTimeoutMs);
    // A failure becomes one exception record, instead of an event for each core and attempt.
    transfer->SetNotifyWatcher(false);
    base::core::GetURLSessionManager()->PostRequest(transfer);
  }

 private:
  void OnResponse(int32_t status, const std::string& body,
                  const net::ConnectionStatistics& statistics) {
    // The attempt is counted before the check runs, which therefore sees 1 for the first response
    // and can base `retry` on it.
    const HttpRequestCheckParam response{status, body, request_.url, statistics.server_address,
                                         ++attempts_};
    bool retry = false;
    // A check decides alone and may accept a status other than 200. Without one `retry` stays
    // false, so such a request is sent once, whatever happens.
    const bool accepted = request_.check ? request_.check(response, retry) : status == kHttpOk;
    // After the third response `attempts_` is 3 and the exchange ends. It also ends when the
    // machine is known to have no connection; kUnknown still allows a retry, which starts at once.
    if (!accepted && retry && attempts_ < kMaxAttempts &&
        network_->GetConnectionType() != EMConnectionType::kNone) {
      Attempt();
      return;
    }

    // Status 200 that the check refused becomes -1, so that the sender cannot take it for success;
    // a refused 500 stays 500.
    HttpRequestCompleteParam result{
        .duration = static_cast<uint64_t>(NTPClock::GetLocalTimetick() - start_tick_),
        .status_code = !accepted && status == kHttpOk ? kResponseRefused : status,
        .message = {},
        .server_address = statistics.server_address,
        .body = body,
    };
    if (!accepted) {
      result.message = statistics.error_text;
      // A response can be refused although the transfer reported no error, and a failure must not
      // carry an empty message, which stands for success.
      if (result.message.empty()) result.message = "response refused";
      RaiseException(result);
    }
    if (request_.completion) request_.completion(result);
  }

  void RaiseException(const HttpRequestCompleteParam& result) const {
    RSXExceptionData record;
    record.action = kHttpAction;
    record.duration = result.duration;
    // Other kinds are recorded with service 0.
    record.exception_service = request_.kind == kABTestRequestKind ? kABTestService : 0;
    RSXExceptionData::Item& item = record.items.emplace_back();
    item.operation_type = static_cast<int32_t>(request_.method);
    item.target = request_.url;
    item.code = result.status_code;
    item.description = result.message;
    ResilixEnvironment::RaiseException(record);
  }

  // A copy, so the sender may change or reuse its request while attempts are running.
  const HttpRequest request_;
  const std::shared_ptr<IQZNetworkCommunicator> network_;
  // Set once when the exchange is made, so the duration covers all attempts.
  const int64_t start_tick_ = NTPClock::GetLocalTimetick();
  uint32_t attempts_ = 0;
};

}  // namespace

void ResilixTool::CreateHttpRequest(std::shared_ptr<HttpRequest>& request) {
  request = std::make_shared<HttpRequest>();
}

void ResilixTool::SendHttpRequest(const std::shared_ptr<HttpRequest>& request) {
  // A null request is ignored, with no completion to call.
  if (request) std::make_shared<HttpExchange>(*request, network_)->Attempt();
}

void ResilixTool::UploadFile(const UploadFileParam& param, UploadProgressCallback on_progress,
                             UploadStatusCallback on_status) {
  Transfer::Observer observer;
  // The two sides order their numbers differently: the observer gets the bytes sent first, the
  // tool's callback the total.
  observer.on_progress = [on_progress = std::move(on_progress)](int64_t sent, int64_t total) {
    if (on_progress) on_progress(total, sent);
  };
  observer.on_end = [on_status = std::move(on_status)](const FCSResult& result, const auto&) {
    // Any code but kSuccess counts as a failure; the details are not passed on.
    const bool finished = result.code == EMResilixFCSErrorCode::kSuccess;
    if (on_status) on_status(finished ? UploadFileStatus::kFinished : UploadFileStatus::kFailed);
  };

  FileUpload::Destination destination;
  destination.ticket.bucket = param.bucket;
  destination.ticket.object = param.object_name;
  destination.ticket.token = param.token;
  destination.server = param.upload_url;
  destination.host = param.upload_host;
  std::make_shared<FileUpload>(std::move(observer), param.file_path, param.content_type)
      ->Start(std::move(destination));
}

}  // namespace qz_resilix
