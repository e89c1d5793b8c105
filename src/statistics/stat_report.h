#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core_basics/system_info.h"
#include "statistics/stat_event.h"

namespace kiv_statistics {

// What all reports and the policy request say about the client.
struct StatReportCommon {
  std::string device_id;
  std::string app_key;
  std::string user_id;
  int32_t platform = 0;
  std::string sdk_version = base::core::SystemInfo::GetSDKFileVersion();
  std::string sdk_type = "IM";
  std::string manufacturer;
  std::string model;
  std::string bundle_id;
  std::string os_name;
  std::string os_version;
};

// The document of one post: {"common": {...}, "event": {<name>: [<event>, ...], ...}}.
Json::Value BuildStatReport(const StatReportCommon& common,
                            const std::vector<std::shared_ptr<StatEvent>>& events);

// The document's compact text, ended by a line feed.
std::string WriteStatReport(const Json::Value& report);

}  // namespace kiv_statistics
