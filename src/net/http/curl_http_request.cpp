#include "net/http/curl_http_request.h"

#include <curl/curl.h>

#include <utility>

#include "base/strings/string_number_conversions.h"
#include "extension/strings/string_util.h"

namespace net {
namespace {

constexpr base::TimeDelta kProgressInterval = base::TimeDelta::FromMilliseconds(500);
constexpr int kHttpPartialContent = 206;

template <typename T>
T Info(CURL* easy, CURLINFO what) {
  T value{};
  curl_easy_getinfo(easy, what, &value);
  return value;
}

uint32_t Milliseconds(CURL* easy, CURLINFO microseconds) {
  return static_cast<uint32_t>(Info<curl_off_t>(easy, microseconds) / 1000);
}

double Amount(CURL* easy, CURLINFO what) {
  return static_cast<double>(Info<curl_off_t>(easy, what));
}

int ResponseCode(CURL* easy) { return static_cast<int>(Info<long>(easy, CURLINFO_RESPONSE_CODE)); }

// The number between the first two blanks, or 0.
int StatusOfLine(std::string_view line) {
  const size_t begin = line.find(' ') + 1;
  const size_t end = line.find(' ', begin);
  int status = 0;
  if (end != line.npos) base::StringToInt(line.substr(begin, end - begin), &status);
  return status;
}

}  // namespace

// No exception may unwind through libcurl. One that a hook meets, such as a body that does not fit
// in memory or a sink that throws, fails its transfer and not the process.
struct CurlHttpRequest::Hooks {
  static size_t OnHeader(char* data, size_t size, size_t count, void* request) try {
    static_cast<CurlHttpRequest*>(request)->OnHeaderLine({data, size * count});
    return size * count;
  } catch (...) {
    return CURL_WRITEFUNC_ERROR;
  }

  static size_t OnWrite(char* data, size_t size, size_t count, void* request) try {
    const bool taken = static_cast<CurlHttpRequest*>(request)->OnBodyBytes({data, size * count});
    return taken ? size * count : CURL_WRITEFUNC_ERROR;
  } catch (...) {
    return CURL_WRITEFUNC_ERROR;
  }

  static int OnProgress(void* request, curl_off_t download_total, curl_off_t downloaded,
                        curl_off_t upload_total, curl_off_t uploaded) try {
    static_cast<CurlHttpRequest*>(request)->NotifyProgress(
        static_cast<double>(download_total), static_cast<double>(downloaded),
        static_cast<double>(upload_total), static_cast<double>(uploaded));
    return 0;
  } catch (...) {
    return CURLE_ABORTED_BY_CALLBACK;
  }
};

CurlHttpRequest::CurlHttpRequest(std::string url, CompletionCallback completion,
                                 ProgressCallback progress, SpeedCallback speed,
                                 TransferInfoCallback transfer_info, HttpMethod method)
    : CurlHttpRequestBase(std::move(url), method),
      completion_(std::move(completion)),
      progress_(std::move(progress)),
      speed_(std::move(speed)),
      transfer_info_(std::move(transfer_info)) {}

CurlHttpRequest::CurlHttpRequest(CompletionCallback completion, std::string url,
                                 ProgressCallback progress, SpeedCallback speed,
                                 TransferInfoCallback transfer_info, HttpMethod method)
    : CurlHttpRequest(std::move(url), std::move(completion), std::move(progress), std::move(speed),
                      std::move(transfer_info), method) {}

CurlHttpRequest::~CurlHttpRequest() {
  if (destroy_callback_) destroy_callback_(this);
}

bool CurlHttpRequest::SetupSession() {
  if (!CurlHttpRequestBase::SetupSession()) return false;
  CURL* const easy = easy_handle();
  curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, Hooks::OnHeader);
  curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, Hooks::OnWrite);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
  if (progress_ || speed_) {
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, Hooks::OnProgress);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, this);
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
  }
  return true;
}

void CurlHttpRequest::OnSessionQueued() { queued_at_ = base::TimeTicks::Now(); }

void CurlHttpRequest::OnHeaderLine(std::string_view line) {
  const auto pieces = kbase::StringTokenize(line, ":");
  if (pieces.size() == 2) response_headers_[pieces.front()] = pieces.back();
  // Only a failed transfer keeps this status.
  if (status_code_ == 0) status_code_ = StatusOfLine(line);
}

bool CurlHttpRequest::OnBodyBytes(std::string_view bytes) {
  if (!sink_) {
    response_body_->append(bytes);
    return true;
  }
  return sink_({ResponseCode(easy_handle()),
                Info<curl_off_t>(easy_handle(), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T), bytes});
}

void CurlHttpRequest::NotifyProgress(double download_total, double downloaded, double upload_total,
                                     double uploaded) {
  const base::TimeTicks now = base::TimeTicks::Now();
  const base::TimeDelta span = now - last_sample_.time;
  if (span <= kProgressInterval) return;
  if (progress_) {
    Deliver(std::bind_front(progress_, upload_total, uploaded, download_total, downloaded));
  }
  if (speed_) {
    Deliver(std::bind_front(speed_, (uploaded - last_sample_.uploaded) / span.InSecondsF(),
                            (downloaded - last_sample_.downloaded) / span.InSecondsF()));
  }
  last_sample_ = {now, uploaded, downloaded};
}

void CurlHttpRequest::CollectStatistics() {
  CURL* const easy = easy_handle();
  statistics_.name_lookup_ms = Milliseconds(easy, CURLINFO_NAMELOOKUP_TIME_T);
  statistics_.connect_ms = Milliseconds(easy, CURLINFO_CONNECT_TIME_T);
  statistics_.tls_ready_ms = Milliseconds(easy, CURLINFO_APPCONNECT_TIME_T);
  statistics_.total_ms = Milliseconds(easy, CURLINFO_TOTAL_TIME_T);
  const auto length = Info<curl_off_t>(easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T);
  if (result() == kTransferOk && length > 0) statistics_.content_length = length;
  statistics_.downloaded_bytes = Info<curl_off_t>(easy, CURLINFO_SIZE_DOWNLOAD_T);
  const char* const address = Info<char*>(easy, CURLINFO_PRIMARY_IP);
  if (address && *address) statistics_.server_address = address;
}

void CurlHttpRequest::OnTransferSucceeded() {
  CURL* const easy = easy_handle();
  status_code_ = ResponseCode(easy);
  totals_ = {Amount(easy, CURLINFO_SIZE_UPLOAD_T), Amount(easy, CURLINFO_SPEED_UPLOAD_T),
             Amount(easy, CURLINFO_SIZE_DOWNLOAD_T), Amount(easy, CURLINFO_SPEED_DOWNLOAD_T)};
}

void CurlHttpRequest::OnSessionClosed() {
  CurlHttpRequestBase::OnSessionClosed();
  // Released first, with whatever they hold: the caller may well keep the request.
  progress_ = nullptr;
  speed_ = nullptr;
  sink_ = nullptr;
  NotifyCompletion();
}

void CurlHttpRequest::NotifyCompletion() {
  elapsed_ms_ = static_cast<uint32_t>((base::TimeTicks::Now() - queued_at_).InMilliseconds());
  if (transfer_info_) {
    Deliver(std::bind_front(std::exchange(transfer_info_, nullptr), totals_.uploaded,
                            totals_.upload_speed, totals_.downloaded, totals_.download_speed));
  }
  const bool status_hides_failure =
      status_code_ == 0 || status_code_ == kHttpOk || status_code_ == kHttpPartialContent;
  if (result() != kTransferOk && status_hides_failure) status_code_ = result();

  if (const auto watcher = watcher_.lock(); watcher && notify_watcher_) {
    watcher->OnFinished(std::static_pointer_cast<CurlHttpRequestBase>(shared_from_this()));
  }
  if (completion_) {
    Deliver(std::bind_front(std::exchange(completion_, nullptr), std::move(response_headers_),
                            response_body_, result(), status_code_, statistics_));
  }
}

void CurlHttpRequest::Deliver(base::Closure call, const base::Location& from_here) {
  if (task_runner_) {
    task_runner_->PostTask(from_here, std::move(call));
  } else {
    call.Run();
  }
}

}  // namespace net
