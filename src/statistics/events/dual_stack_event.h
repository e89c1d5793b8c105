#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "statistics/stat_event.h"

namespace kiv_statistics {

// One finished race between an IPv4 and an IPv6 connection. Families are "IPv4" or "IPv6".
struct StatEventDualStack : StatEvent {
  struct Attempt {
    std::string family;
    std::string target;
    int32_t duration = 0;
    int32_t state = -1;
    int32_t code = 0;
    std::string message;
  };

  StatEventDualStack() : StatEvent("kiv_sdk_dual_stack_racing") {}
  Json::Value ToJson() const override;
  bool IsExpired(uint64_t, uint64_t) const override { return false; }

  std::string host;  // With its port.
  bool succeed = false;
  std::string preferred_family;
  std::string success_family;
  std::string first_family;
  std::string context;
  std::vector<std::string> dns_result;
  std::vector<Attempt> attempts;
};

}  // namespace kiv_statistics
