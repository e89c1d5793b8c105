/*
 * Carries what file transfers have in common: sending requests, reporting progress, collecting
 * measurements and ending. Send posts a request to the shared engine, the Note methods record its
 * headers and outcome, and End reports the result with the measurements to the observer, a single
 * time. NoteResponse has to come before DescribeFailure and End, which read the codes it stores.
 */
#include "resilix/transfer.h"

#include <algorithm>
#include <utility>

#include "core_basics/ntp_clock.h"
#include "core_basics/url_session_holder.h"
#include "extension/log/log.h"
#include "extension/strings/string_util.h"
#include "net/http/url_session_manager.h"
#include "resilix/object_address.h"

namespace qz_resilix {
namespace {

// A file may take any time, so only a transfer that has all but stopped is given up.
constexpr int kStalledBytesPerSecond = 10;
constexpr int kStalledSeconds = 30;

std::vector<std::string> HeaderLines(const net::HttpHeaders& headers) {
  std::vector<std::string> lines;
  for (const auto& [name, value] : headers) {
    // These lines reach the observer with the measurements, so the upload token is masked.
    lines.push_back(
        name + ": " +
        (name == kUploadTokenHeader ? kbase::MaskSecret(value) : kbase::StringTrim(value)));
  }
  return lines;
}

// From one moment of a request to a later one, which is 0 when it never came.
int64_t Span(uint32_t from, uint32_t to) { return to > from ? to - from : 0; }

}  // namespace

Transfer::Transfer(Observer observer, uint32_t direction, std::string local_file)
    : runner_(observer.runner),
      observer_(std::move(observer)),
      engine_(base::core::GetURLSessionManager()),
      start_tick_(NTPClock::GetLocalTimetick()) {
  measurements_.direction = direction;
  measurements_.local_file = std::move(local_file);
  measurements_.start_time = NTPClock::GetInstance().GetTimestamp(/*server_only=*/false);
}

void Transfer::Send(const std::shared_ptr<net::CurlHttpRequest>& request) {
  const auto engine = engine_.lock();
  // The engine is not kept alive by a transfer. When it is gone, the observer hears of the failure
  // inside this call.
  if (!engine) return End(EMResilixFCSErrorCode::kFailed, "the HTTP engine has stopped");
  request->SetLowSpeedLimit(kStalledBytesPerSecond, kStalledSeconds);
  request->SetTaskRunner(runner_);
  // A failure is reported once, in the measurements.
  request->SetNotifyWatcher(false);
  // Noted before posting, so that End can cancel this request from the moment it runs.
  request_ = request;
  engine->PostRequest(request);
}

void Transfer::ReportProgress(int64_t transferred, int64_t total) {
  // Drops reports after the end and those that do not advance: 300, 200, 400 reaches the observer
  // as 300 and 400.
  if (ended_ || transferred <= reported_) return;
  reported_ = transferred;
  if (observer_.on_progress) observer_.on_progress(transferred, total);
}

void Transfer::End(EMResilixFCSErrorCode code, std::string message) {
  // Marked as ended first, so a repeated call, even from OnEnding, does nothing.
  if (std::exchange(ended_, true)) return;
  // The callback may drop the last outside reference to this transfer, while its members are still
  // in use below.
  const auto self = shared_from_this();
  const auto engine = engine_.lock();
  // Nothing is cancelled when NoteResponse has already cleared the request.
  if (const auto request = request_.lock(); request && engine) {
    engine->CancelRequest(request->session_id());
  }
  OnEnding();

  measurements_.succeeded = code == EMResilixFCSErrorCode::kSuccess;
  measurements_.duration = static_cast<uint64_t>(NTPClock::GetLocalTimetick() - start_tick_);
  // Copied, because the message itself is moved into the result below.
  measurements_.exception = message;
  // Let go of here, or the last request would carry the caller's callbacks to the HTTP thread.
  const Observer observer = std::exchange(observer_, {});
  // Called without a test, unlike `on_progress`, so an observer must supply it.
  observer.on_end({code, measurements_.http_code, result_url_, std::move(message)}, measurements_);
}

void Transfer::NoteRequestHeaders(const net::HttpHeaders& headers) {
  measurements_.request_headers = HeaderLines(headers);
}

void Transfer::NoteResponse(const net::HttpHeaders& headers, int transfer_code, int http_code,
                            const net::ConnectionStatistics& statistics) {
  // This request is over, so a following End has nothing to cancel.
  request_.reset();
  measurements_.response_headers = HeaderLines(headers);
  measurements_.http_code = http_code;
  measurements_.external_code = transfer_code;
  measurements_.connect_ip = statistics.server_address;
  measurements_.dns_latency = statistics.name_lookup_ms;
  // Moments count from the request's start, so spans are differences: lookup done at 20 and
  // connected at 50 gives 30.
  measurements_.connect_latency = Span(statistics.name_lookup_ms, statistics.connect_ms);
  measurements_.handshake_latency = Span(statistics.connect_ms, statistics.tls_ready_ms);
  // Starts at the later of the two: connected at 50, TLS ready at 120 and finished at 400 gives
  // 280. Without TLS its moment is 0, so the span starts at 50 and the handshake counts as 0.
  measurements_.transfer_latency =
      Span(std::max(statistics.connect_ms, statistics.tls_ready_ms), statistics.total_ms);
}

std::string Transfer::DescribeFailure(const net::ConnectionStatistics& statistics) const {
  // The transfer itself worked, so the HTTP status is what went wrong.
  if (measurements_.external_code == net::kTransferOk) {
    return "HTTP status " + std::to_string(measurements_.http_code);
  }
  // The first character of an empty text is the terminating null, which selects the general
  // message.
  return statistics.error_text[0] ? statistics.error_text : "the transfer failed";
}

}  // namespace qz_resilix
