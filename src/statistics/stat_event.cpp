#include "statistics/stat_event.h"

#include <json/value.h>

namespace kiv_statistics {

Json::Value StatEventExt::ToJson() const {
  Json::Value json;
  json["code"] = code;
  json["succeed"] = succeed;
  json["target"] = target;
  json["operation_type"] = operation_type;
  if (!description.empty()) json["description"] = description;
  if (!tcp_failed_reason.empty()) json["tcp_failed_reason"] = tcp_failed_reason;
  if (!ip_port.empty()) json["ip_port"] = ip_port;
  json["duration"] = duration;
  json["net_type"] = net_type;
  json["net_connect"] = net_connect;
  json["dual_stack"] = dual_stack;
  return json;
}

Json::Value StatEvent::ToJson() const {
  Json::Value json;
  json["user_id"] = user_id;
  if (start_time != 0) json["start_time"] = start_time;
  if (duration != 0) json["duration"] = duration;
  for (const auto& extension : extensions) json["extension"].append(extension->ToJson());
  if (extensions.empty()) {
    json["net_type"] = net_type;
    json["net_connect"] = net_connect;
  }
  if (v2) json["v2"] = true;
  return json;
}

void StatEvent::AddSubEvent(const std::shared_ptr<StatEventExt>& extension) {
  if (extension) extensions.push_back(extension);
}

bool StatEvent::IsExpired(uint64_t now, uint64_t limit) const {
  return start_time != 0 && Age(now) > limit;
}

}  // namespace kiv_statistics
