#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "kiv/v2/enter.h"
#include "kiv/v2/error.h"

namespace v2 {

struct LinkAddress {
  // Nothing unless the text is a host, a colon and a port from 1 to 65535.
  static std::optional<LinkAddress> parse(const std::string& text);

  std::string text;
  std::string host;
  uint16_t port = 0;
};

// Asks the application's link provider, on this thread, where the room can be entered. Answers the
// error, or fills `addresses` with at least one.
kstd::optional<V2KIVError> getLinkAddresses(uint32_t instanceId, const kstd::string& roomId,
                                            const V2KIVChatroomEnterParams& params,
                                            std::vector<LinkAddress>& addresses);

}  // namespace v2
