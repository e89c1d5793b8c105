#pragma once

#include <cstdint>
#include <string>

#include "statistics/stat_event.h"

namespace qz_resilix {
struct FCSMonitorResult;
}

namespace kiv_statistics {

// One attempt at an upload or a download.
struct StatEventVLT : StatEvent {
  static constexpr int32_t kSucceeded = 0;
  static constexpr int32_t kFailed = 1;

  StatEventVLT() : StatEvent("kiv_sdk_resources") {}
  explicit StatEventVLT(const qz_resilix::FCSMonitorResult& attempt);
  Json::Value ToJson() const override;

  std::string trace_id;
  int32_t action = 0;  // 0 download, 1 upload.
  int32_t state = -1;
  int32_t operation_type = 0;  // 1 a file, 2 a thumbnail or a cover.
  std::string remote_addr;
  uint64_t offset = 0;
  uint64_t full_size = 0;  // 0 when unknown.
  uint64_t transferred_size = 0;
  std::string context;
  std::string local_file;
  int32_t retry_times = 0;
  int32_t index = 0;
  uint64_t part_size = 0;
  std::string connect_ip;
  int64_t dns_latency = 0;
  int64_t connect_latency = 0;
  int64_t handshake_latency = 0;
  int64_t transfer_latency = 0;
  int32_t http_code = 0;
  int32_t external_code = 0;
  std::string exception;
  // Of a failure: JSON arrays of header lines.
  std::string req_headers;
  std::string rsp_headers;
};

}  // namespace kiv_statistics
