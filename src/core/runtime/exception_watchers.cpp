#include "core/runtime/exception_watchers.h"

#include <vector>

#include "core/link/link_service.h"
#include "extension/log/log.h"
#include "extension/thread/thread_manager.h"
#include "net/http/curl_http_request.h"
#include "statistics/events/exception_events.h"
#include "statistics/stat_reporter.h"

namespace base::core {
namespace {

using kiv_statistics::EMExceptionService;
using kiv_statistics::ExceptionsEventExtension;
using kiv_statistics::GetStatReporter;

constexpr int kHttpOk = 200;
constexpr int32_t kRequestTimeoutOperation = 1;

EMExceptionService ServiceOf(const net::CurlHttpRequestBase& request) {
  try {
    return kbase::any_cast<EMExceptionService>(request.GetUserData());
  } catch (const kbase::bad_any_cast& error) {
    KLOG_ERR("[URLSesssionWatcher::OnFinished] EMExceptionService bad_any_cast error: {0}",
             error.what());
    return EMExceptionService::kUnknown;
  }
}

int32_t OperationOf(net::HttpMethod method) {
  if (method == net::HttpMethod::kGet) return 0;
  return method == net::HttpMethod::kPost ? 1 : -1;
}

// The statistics number the transports in their own way.
int32_t OperationOf(uint32_t link_type) {
  switch (link_type) {
    case kLinkWebSocket:
      return 1;
    case kLinkQuic:
      return 3;
    case kLinkTls:
      return 4;
    default:
      return 0;
  }
}

}  // namespace

void URLSesssionWatcher::OnFinished(const std::shared_ptr<net::CurlHttpRequestBase>& request) {
  const auto core = core_.lock();
  if (!core || request->status_code() == kHttpOk) return;

  auto event = std::make_shared<kiv_statistics::HTTPExceptionsEvent>();
  event->trace_id = core->GetTraceId();
  event->duration = request->elapsed_ms();
  event->exception_service = static_cast<int32_t>(ServiceOf(*request));
  auto transfer = std::make_shared<ExceptionsEventExtension>();
  transfer->target = request->url();
  transfer->code = request->status_code();
  transfer->operation = OperationOf(request->method());
  event->AddSubEvent(transfer);
  GetStatReporter().AddEvent(std::move(event), /*finish_now=*/true);
}

void PacketWatcher::CheckPacket(const LinkFrame& frame) const {
  if (frame.result_code == core_code::kSuccess) return;
  const auto core = core_.lock();
  if (!core || std::cmp_not_equal(frame.result_code, core->GetTimeoutCode())) return;

  auto event = std::make_shared<kiv_statistics::BusinessExceptionsEvent>();
  event->trace_id = core->GetTraceId();
  // The server clock may have been corrected backwards in between.
  event->duration = frame.finish_time > frame.send_time ? frame.finish_time - frame.send_time : 0;
  auto request = std::make_shared<ExceptionsEventExtension>();
  request->start_time = static_cast<uint64_t>(kbase::GetCurrentTimeMs());
  request->target = std::to_string(frame.service_id) + "-" + std::to_string(frame.command_id);
  request->code = static_cast<int32_t>(frame.result_code);
  request->operation = kRequestTimeoutOperation;
  request->context = std::to_string(frame.serial);
  event->AddSubEvent(request);
  GetStatReporter().AddEvent(std::move(event), /*finish_now=*/true);
}

void ReportConnectFailure(IKivCore& core, const std::string& message) {
  ConnectedLinkAddress link;
  if (const auto service = core.GetLinkService()) service->GetConnectedAddress(link);
  std::vector<DualStackRacingRecord> records;
  core.GetDualStackRacingRecords(records);

  auto event = std::make_shared<kiv_statistics::TCPExceptionsEvent>();
  event->trace_id = core.GetTraceId();
  for (const DualStackRacingRecord& record : records) {
    auto attempt = std::make_shared<ExceptionsEventExtension>();
    attempt->code = kConnectFailed;
    attempt->target = link.address + ":" + std::to_string(link.port);
    attempt->description = message.empty() ? "Failed to connect" : message;
    attempt->operation = OperationOf(link.link_type);
    attempt->ip_port = record.address;
    if (record.port != 0) attempt->ip_port += ":" + std::to_string(record.port);
    event->AddSubEvent(attempt);
  }
  GetStatReporter().AddEvent(std::move(event), /*finish_now=*/true);
}

}  // namespace base::core
