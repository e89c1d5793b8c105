#pragma once

#include "kiv/kstd/optional.h"
#include "kiv/kstd/string.h"

// Small records that entering, sending and updating share.
namespace v2 {

// A position in the room's own coordinates. What is sent must have all three.
struct V2KIVLocationInfo {
  kstd::optional<double> x;
  kstd::optional<double> y;
  kstd::optional<double> z;

  bool operator==(const V2KIVLocationInfo&) const = default;
};

// A member's position, and the distance within which it receives positioned messages. What is sent
// must have all four values.
struct V2KIVChatroomLocationConfig {
  V2KIVLocationInfo locationInfo;
  kstd::optional<double> distance;

  bool operator==(const V2KIVChatroomLocationConfig&) const = default;
};

// Whether the service copies an event to the application's own server, and to which of its
// environments.
struct V2KIVMessageRouteConfig {
  bool routeEnabled = true;
  kstd::optional<kstd::string> routeEnvironment;
};

// Selects the service's anti-spam rules for the texts of a member or a room.
struct V2KIVChatroomAntispamConfig {
  kstd::string antispamBusinessId;  // Empty for the default rules.
};

}  // namespace v2
