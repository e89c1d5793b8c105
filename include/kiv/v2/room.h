#pragma once

#include <cstdint>

#include "kiv/kstd/optional.h"
#include "kiv/kstd/string.h"

namespace v2 {

struct V2KIVChatroomInfo {
  // An unsigned 64-bit number in decimal.
  kstd::string roomId;
  kstd::string roomName;
  kstd::string announcement;
  // The address of the room's live stream.
  kstd::string liveUrl;
  bool isValidRoom = true;
  // The application's own data, which the service stores with the room.
  kstd::string serverExtension;
  // Who may change the queue, as the service reports it.
  int32_t queueLevelMode = 0;
  kstd::string creatorAccountId;
  // Kept current from the notifications of members entering and leaving.
  uint32_t onlineUserCount = 0;
  // The whole room is banned from chatting.
  bool chatBanned = false;
};

// A change to the room's information. Absent fields stay as they are.
struct V2KIVChatroomUpdateParams {
  kstd::optional<kstd::string> roomName;
  kstd::optional<kstd::string> announcement;
  kstd::optional<kstd::string> liveUrl;
  kstd::optional<kstd::string> serverExtension;
  // Whether the room is told of the change, and the application's own data to tell it with.
  bool notificationEnabled = true;
  kstd::string notificationExtension;
  // Filled in notifications. It is never sent to the service.
  kstd::optional<uint32_t> queueLevelMode;
};

}  // namespace v2
