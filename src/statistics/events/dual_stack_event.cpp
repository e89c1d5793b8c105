/*
 * Serialises the outcome of a connection race together with its individual attempts, leaving out
 * optional texts that are empty.
 */
#include "statistics/events/dual_stack_event.h"

#include "extension/json/json_util.h"

namespace kiv_statistics {
namespace {

Json::Value AttemptToJson(const StatEventDualStack::Attempt& attempt) {
  Json::Value json;
  json["family"] = attempt.family;
  json["target"] = attempt.target;
  json["duration"] = attempt.duration;
  json["state"] = attempt.state;
  json["code"] = attempt.code;
  if (!attempt.message.empty()) json["message"] = attempt.message;
  return json;
}

}  // namespace

// Starts from an empty object and not from StatEvent::ToJson, so a base field appears only if it
// is written here.
Json::Value StatEventDualStack::ToJson() const {
  Json::Value json;
  json["start_time"] = start_time;
  json["user_id"] = user_id;
  json["host"] = host;
  json["succeed"] = succeed;
  if (!preferred_family.empty()) json["preferredFamily"] = preferred_family;
  if (!success_family.empty()) json["successFamily"] = success_family;
  if (!context.empty()) json["context"] = context;
  if (!dns_result.empty()) {
    Json::Value addresses;
    for (const std::string& address : dns_result) addresses.append(address);
    // Sent as a string that contains JSON, unlike "addrs", which is a real array.
    json["dnsResult"] = kbase::ToCompactJson(addresses);
  }
  json["firstFamily"] = first_family;
  // Set to an array first, so that a race without attempts yields [] and not null.
  Json::Value& list = json["addrs"] = Json::arrayValue;
  for (const Attempt& attempt : attempts) list.append(AttemptToJson(attempt));
  return json;
}

}  // namespace kiv_statistics
