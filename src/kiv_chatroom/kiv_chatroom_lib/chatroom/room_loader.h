// Gives a room its core and services and wires them to the room manager. Entering thread.
#pragma once

#include <cstdint>
#include <string>

namespace kiv_chatroom {

// Whether the room has a core afterwards. One that it has already is left as it is.
bool CreateRoomCore(int64_t room_id, const std::string& app_key);

// Failures are logged.
void LoadRoomServices(int64_t room_id);

}  // namespace kiv_chatroom
