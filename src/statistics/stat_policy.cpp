#include "statistics/stat_policy.h"

#include <string_view>
#include <utility>

#include "extension/json/json_util.h"
#include "extension/log/log.h"
#include "extension/strings/encoding.h"

namespace kiv_statistics {
namespace {

constexpr std::string_view kAppKeyParameter = "&appkey=";

constexpr std::pair<const char*, uint32_t StatPolicy::*> kPolicyNumbers[] = {
    {"maxDelay", &StatPolicy::max_delay},
    {"minInterval", &StatPolicy::min_interval},
    {"maxInterval", &StatPolicy::max_interval},
    {"maxSize", &StatPolicy::max_size},
};

}  // namespace

bool StatPolicy::Update(const Json::Value& data) {
  if (!data.isObject()) return false;
  StatPolicy updated = *this;

  const Json::Value& new_endpoint = data["endpoint"];
  if (!new_endpoint.isNull() && !new_endpoint.isString()) return false;
  updated.endpoint = kbase::JsonAsString(new_endpoint, endpoint);

  for (const auto& [key, member] : kPolicyNumbers) {
    const Json::Value& number = data[key];
    if (!number.isNull() && !number.isNumeric()) return false;
    if (const uint32_t value = kbase::JsonAsUInt(number)) updated.*member = value;
  }

  const Json::Value& new_log_fetch = data["logfetch"];
  if (!new_log_fetch.isConvertibleTo(Json::booleanValue)) return false;
  updated.log_fetch = kbase::JsonAsBool(new_log_fetch, log_fetch);

  *this = std::move(updated);
  return true;
}

void RequestDomains::Assign(const std::vector<std::string>& domains) {
  waiting_.assign(domains.begin(), domains.end());
  count_ = static_cast<int32_t>(domains.size());
}

const std::string& RequestDomains::Advance() {
  if (waiting_.empty()) return current_;
  if (!current_.empty()) waiting_.push_back(current_);
  SetCurrentEndpoint();
  return current_;
}

void RequestDomains::SetCurrentEndpoint() {
  current_ = std::move(waiting_.front());
  waiting_.pop_front();
  if (!current_.starts_with("http://") && !current_.starts_with("https://")) {
    current_ = "https://" + current_;
  }
  if (!current_.ends_with('/')) current_ += '/';
  KLOG_APP("[StatReporter::SetCurrentEndpoint] current endpoint is {0}", current_);
}

std::string MakePolicyUrl(const std::string& domain, const StatReportCommon& common) {
  return domain + "dispatcher/req?deviceId=" + kbase::UrlEncode(common.device_id) +
         "&sdktype=" + common.sdk_type + "&sdkVer=" + common.sdk_version +
         "&platform=" + std::to_string(common.platform) + std::string(kAppKeyParameter) +
         kbase::UrlEncode(common.app_key);
}

// A failed policy request is itself reported, by its URL, and perhaps under a later key.
std::string MaskAppKeys(std::string text, const std::string& app_key) {
  size_t value = 0;
  while ((value = text.find(kAppKeyParameter, value)) != std::string::npos) {
    value += kAppKeyParameter.size();
    const size_t length = text.find('"', value) - value;
    text.replace(value, length, kbase::MaskSecret(text.substr(value, length)));
  }
  return kbase::MaskSecretIn(std::move(text), app_key);
}

}  // namespace kiv_statistics
