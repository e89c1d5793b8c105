#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "net/base/ip_address.h"

namespace net {

// Matches addresses component by component: "172.[16-31].*.*", "fe80:*:*:*:*:*:*:[1,a-f]".
// A component is a number, "*", or a list of numbers and ranges in brackets; the numbers are
// decimal for IPv4 and hexadecimal for IPv6, which is written with all its eight components.
class IPPattern {
 public:
  // After a failure the pattern matches nothing.
  bool ParsePattern(std::string_view pattern);
  bool Match(const IPAddress& address) const;

 private:
  struct Range {
    uint32_t minimum = 0;
    uint32_t maximum = 0;
  };
  using Component = std::vector<Range>;

  bool ParseComponent(std::string_view text, Component& component) const;
  bool ParseNumber(std::string_view text, uint32_t& number) const;
  uint32_t MaxNumber() const { return is_ipv4_ ? 0xFF : 0xFFFF; }

  bool is_ipv4_ = true;
  std::vector<Component> components_;
};

}  // namespace net
