// Reads the texts of the three ways to enter a room. Nothing here changes any state.
#pragma once

#include <json/value.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "extension/log/log.h"
#include "kiv_chatroom/kiv_chatroom_service/chatroom/chatroom_service_interface.h"

namespace kiv_chatroom {

struct EnterArguments {
  service::ChatRoomLogin login;
  std::string app_data_path;
  int log_level = kbase::LV_APP;
};

// What the application's messaging session was issued for the room.
struct EnterData : EnterArguments {
  bool check_value_ok = false;
  uint32_t protocol_timeout = 0;
  int32_t ip_protocol = 0;
  Json::Value platform_config;
};

struct AnonymousEnterArguments : EnterArguments {
  bool random_account = false;
};

// Nothing when the enter data is unreadable. Unreadable enter information counts as empty.
std::optional<EnterData> ReadEnterData(std::string_view enciphered_hex,
                                       std::string_view enter_info);

// Either text counts as empty when it is unreadable.
AnonymousEnterArguments ReadAnonymousLogin(std::string_view login, std::string_view enter_info);

std::optional<EnterArguments> ReadIndependentLogin(std::string_view login);

}  // namespace kiv_chatroom
