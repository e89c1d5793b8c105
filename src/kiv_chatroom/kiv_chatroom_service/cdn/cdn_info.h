#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core_basics/property.h"

namespace kiv_chatroom::service {

// Where and how often a room's messages are published for content delivery.
struct CDNInfo {
  static constexpr uint32_t kAes128Ecb = 1;  // The one decrypt type that has a cipher.

  // Takes over the fields that the server's record holds, and notes when that was.
  void Apply(const base::core::Property& record, uint64_t now_ms);

  // More addresses or a later receive time are no change.
  bool IsChangedBy(const CDNInfo& newer) const;

  bool active() const { return enabled && !urls.empty(); }

  bool enabled = false;
  std::vector<std::string> urls;
  uint64_t timestamp = 0;         // Server time, in milliseconds, at `receive_time`.
  uint32_t polling_interval = 0;  // Seconds. With 0 nothing is pulled.
  uint32_t decrypt_type = 0;
  std::string decrypt_key;       // Base64.
  uint32_t polling_timeout = 0;  // Milliseconds.
  uint64_t receive_time = 0;     // Monotonic milliseconds.
};

}  // namespace kiv_chatroom::service
