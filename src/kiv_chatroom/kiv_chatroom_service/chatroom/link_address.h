#pragma once

#include <cstdint>
#include <string>

namespace kiv_chatroom::service {

// Splits "host:port" or "[IPv6 address]:port". Any other text is logged and changes nothing.
void ParseLinkAddress(const std::string& address, std::string& host, uint16_t& port);

}  // namespace kiv_chatroom::service
