#include "statistics/stat_report.h"

#include "extension/json/json_util.h"

namespace kiv_statistics {

Json::Value BuildStatReport(const StatReportCommon& common,
                            const std::vector<std::shared_ptr<StatEvent>>& events) {
  Json::Value report;
  Json::Value& client = report["common"];
  client["app_key"] = common.app_key;
  client["platform"] = "PC";
  client["sdk_ver"] = common.sdk_version;
  client["dev_id"] = common.device_id;
  client["manufactor"] = common.manufacturer;
  client["env"] = "online";
  client["bundle_id"] = common.bundle_id;
  client["model"] = common.model;
  client["os_name"] = common.os_name;
  client["os_ver"] = common.os_version;
  for (const auto& event : events) report["event"][event->name].append(event->ToJson());
  return report;
}

std::string WriteStatReport(const Json::Value& report) { return kbase::ToCompactJsonLine(report); }

}  // namespace kiv_statistics
