/*
 * Serialises an attempt to enter a room and holds the process-wide id that links attempts. The id
 * sits behind a guard, so setter and getter can run on different threads.
 */
#include "statistics/events/chatroom_enter_event.h"

#include <json/value.h>

#include <utility>

#include "base/strings/string_util.h"
#include "core_basics/guarded.h"

namespace kiv_statistics {
namespace {

// Never deleted, so threads still running at exit can use it.
base::core::Guarded<std::string>& EnterProcessId() {
  static auto* const id = new base::core::Guarded<std::string>;
  return *id;
}

}  // namespace

Json::Value StatEventChatroomEnter::ToJson() const {
  Json::Value json = StatEvent::ToJson();
  json["accid"] = user_id;
  json["roomId"] = room_id;
  // Read at serialisation, so the id current at that moment is reported; automatic logins carry
  // none.
  const std::string process_id = auto_login ? "" : GetEnterProcessId();
  if (!process_id.empty()) json["process_id"] = process_id;
  json["device_id"] = device_id;
  json["action"] = action;
  json["serverIps"] = base::JoinString(server_addresses, ",");
  json["currentServerIp"] = current_server_address;
  json["time"] = start_time;
  json["rt"] = duration;
  json["result"] = result;
  json["failReason"] = fail_reason;
  return json;
}

void SetEnterProcessId(std::string id) { EnterProcessId() = std::move(id); }
std::string GetEnterProcessId() { return EnterProcessId().load(); }

}  // namespace kiv_statistics
