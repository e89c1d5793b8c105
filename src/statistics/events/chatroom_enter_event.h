#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "statistics/stat_event.h"

namespace kiv_statistics {

// One attempt of a V2 client to enter a room.
struct StatEventChatroomEnter : StatEvent {
  StatEventChatroomEnter() : StatEvent("chatroomLogin") {}
  Json::Value ToJson() const override;

  std::string room_id;
  std::string action;  // "manual_login" or "auto_login".
  std::string device_id;
  std::vector<std::string> server_addresses;
  std::string current_server_address;
  uint32_t result = 0;
  std::string fail_reason;
  bool auto_login = false;
};

// The process-wide id that ties the attempts of one manual enter together. The V2 client renews it
// when such an enter begins. Any thread.
void SetEnterProcessId(std::string id);
std::string GetEnterProcessId();

}  // namespace kiv_statistics
