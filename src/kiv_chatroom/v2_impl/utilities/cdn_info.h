#pragma once

#include <cstdint>

#include "kiv/kstd/string.h"
#include "kiv/kstd/vector.h"

namespace v2 {

// How the service wants a room's messages pulled from content delivery.
struct V2KIVChatroomCdnInfo {
  bool enabled = false;
  // Used in turn. Each may hold the placeholder "#time".
  kstd::vector<kstd::string> cdnUrls;
  // The server's time, in milliseconds, when it sent this.
  uint64_t timestamp = 0;
  // In seconds.
  uint64_t pollingInterval = 0;
  uint32_t decryptType = 0;
  // Base64.
  kstd::string decryptKey;
  // In milliseconds, for one whole request.
  uint64_t pollingTimeout = 0;
};

}  // namespace v2
