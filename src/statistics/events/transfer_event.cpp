/*
 * Converts the measurements of an upload or download attempt into an event and serialises it. The
 * constructor copies the figures and derives action, state and operation type; ToJson later fills
 * in a missing total size and omits empty texts. Header lines are kept for failures only.
 */
#include "statistics/events/transfer_event.h"

#include "extension/json/json_util.h"
#include "resilix/file_channel.h"

namespace kiv_statistics {
namespace {

// "null" for none.
std::string ToJsonArrayLine(const std::vector<std::string>& texts) {
  // Stays a null value until the first append, which turns it into an array.
  Json::Value array;
  for (const std::string& text : texts) array.append(text);
  return kbase::ToCompactJsonLine(array);
}

}  // namespace

// Delegates first, so the event name and the field defaults are in place. trace_id and offset are
// not taken from the attempt and keep their defaults.
StatEventVLT::StatEventVLT(const qz_resilix::FCSMonitorResult& attempt) : StatEventVLT() {
  // Any direction other than kDownload counts as an upload.
  const bool is_upload = attempt.direction != qz_resilix::FCSMonitorResult::kDownload;
  start_time = attempt.start_time;
  duration = attempt.duration;
  action = is_upload;
  state = attempt.succeeded ? kSucceeded : kFailed;
  // Only a download can be type 2: a secondary_kind of 3 gives 2 for a download but 1 for an
  // upload.
  operation_type = !is_upload && attempt.secondary_kind != 0 ? 2 : 1;
  remote_addr = attempt.remote_address;
  full_size = attempt.full_size;
  transferred_size = attempt.transferred_size;
  context = attempt.context;
  local_file = attempt.local_file;
  retry_times = static_cast<int32_t>(attempt.retry_times);
  index = static_cast<int32_t>(attempt.index);
  part_size = attempt.part_size;
  connect_ip = attempt.connect_ip;
  dns_latency = attempt.dns_latency;
  connect_latency = attempt.connect_latency;
  handshake_latency = attempt.handshake_latency;
  transfer_latency = attempt.transfer_latency;
  http_code = attempt.http_code;
  external_code = attempt.external_code;
  exception = attempt.exception;
  if (attempt.succeeded) return;
  req_headers = ToJsonArrayLine(attempt.request_headers);
  // The check matters because an empty list would become the text "null", which is not empty and
  // would be reported.
  if (!attempt.response_headers.empty()) rsp_headers = ToJsonArrayLine(attempt.response_headers);
}

Json::Value StatEventVLT::ToJson() const {
  Json::Value json = StatEvent::ToJson();
  json["trace_id"] = trace_id;
  json["action"] = action;
  json["state"] = state;
  json["operation_type"] = operation_type;
  json["remote_addr"] = remote_addr;
  json["offset"] = offset;
  // A finished transfer of unknown size has its total worked out: offset 300 plus 700 transferred
  // gives 1000. A failed one keeps 0, since what arrived says nothing about the total.
  json["full_size"] = state == kSucceeded && full_size == 0 ? transferred_size + offset : full_size;
  json["transferred_size"] = transferred_size;
  json["local_file"] = local_file;
  json["retry_times"] = retry_times;
  json["index"] = index;
  json["part_size"] = part_size;
  json["connect_ip"] = connect_ip;
  json["dns_latency"] = dns_latency;
  json["connect_latency"] = connect_latency;
  json["handshake_latency"] = handshake_latency;
  json["transfer_latency"] = transfer_latency;
  json["http_code"] = http_code;
  json["external_code"] = external_code;
  if (!context.empty()) json["context"] = context;
  if (!exception.empty()) json["exception"] = exception;
  if (!req_headers.empty()) json["req_headers"] = req_headers;
  if (!rsp_headers.empty()) json["rsp_headers"] = rsp_headers;
  return json;
}

}  // namespace kiv_statistics
