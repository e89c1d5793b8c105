#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "core_basics/property.h"
#include "kiv_chatroom/kiv_chatroom_service/cdn/cdn_info.h"

namespace kiv_chatroom::service {

// What a content-delivery address answered. A number that is absent or negative is 0.
struct CDNReply {
  enum class Kind {
    kMalformed,  // Not a JSON object, or one with members of the wrong kinds.
    kData,
    kEmptySlot,  // Nothing is published for the time that was asked for.
    kFailure,
  };

  Kind kind = Kind::kMalformed;

  // With kData.
  std::vector<base::core::Property> messages;  // None when the data cannot be read.
  uint32_t spread_seconds = 0;
  uint32_t polling_interval = 0;
  uint32_t polling_timeout = 0;

  // With kEmptySlot.
  uint64_t server_time = 0;
};

// Reads any bytes without throwing. `info` says how to decipher. An element of the data that is no
// message is skipped. Any thread.
CDNReply ReadCDNReply(std::string_view body, const CDNInfo& info);

}  // namespace kiv_chatroom::service
