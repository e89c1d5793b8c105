#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "statistics/stat_event.h"

namespace kiv_statistics {

// One attempt of a room of the C interface to log in.
struct StatEventChatroomLogin : StatEvent {
  StatEventChatroomLogin() : StatEvent("chatroomLogin") {}
  Json::Value ToJson() const override;

  // Each also sets the text that is reported for the value, when there is one.
  void SetResult(int32_t code);
  void SetNetwork(int connection_type);

  int64_t room_id = 0;
  std::vector<std::string> servers;
  std::string current_server;
  std::string network;
  int32_t result = 0;
  std::string fail_reason;
};

}  // namespace kiv_statistics
