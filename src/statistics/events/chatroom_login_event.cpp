/*
 * Turns the outcome of a room login into reportable values. The two setters translate numeric
 * codes through fixed tables into text, and ToJson writes that text beside the base event's
 * fields.
 */
#include "statistics/events/chatroom_login_event.h"

#include <json/value.h>

#include <iterator>
#include <utility>

#include "base/strings/string_util.h"

namespace kiv_statistics {
namespace {

// Indexed by connection type, so the order matters: 2 gives "wifi".
constexpr const char* kNetworkNames[] = {"unknown", "ethernet", "wifi", "2g",
                                         "3g",      "4g",       "none", "bluetooth"};

constexpr std::pair<int32_t, const char*> kFailureTexts[] = {
    {302, "invalid username or password"},
    {403, "permission denied"},
    {404, "not exist"},
    {408, "time out"},
    {414, "parameter error"},
    {415, "connection error"},
    {500, "unknown error"},
};

}  // namespace

// Code 408 sets "time out"; a code without an entry changes only `result` and leaves fail_reason
// as it was.
void StatEventChatroomLogin::SetResult(int32_t code) {
  result = code;
  for (const auto& [failure, text] : kFailureTexts) {
    if (failure == code) fail_reason = text;
  }
}

void StatEventChatroomLogin::SetNetwork(int connection_type) {
  // std::ssize is signed, which keeps the comparison with an int signed too. Values outside 0 to 7
  // leave `network` unchanged.
  if (connection_type >= 0 && connection_type < std::ssize(kNetworkNames)) {
    network = kNetworkNames[connection_type];
  }
}

Json::Value StatEventChatroomLogin::ToJson() const {
  Json::Value json = StatEvent::ToJson();
  json["accid"] = user_id;
  json["roomId"] = room_id;
  json["serverIps"] = base::JoinString(servers, ",");
  json["currentServerIp"] = current_server;
  json["network"] = network;
  json["time"] = start_time;
  json["rt"] = duration;
  json["result"] = result;
  json["failReason"] = fail_reason;
  return json;
}

}  // namespace kiv_statistics
