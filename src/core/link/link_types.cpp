#include "core/link/link_types.h"

#include <span>

namespace base::core {
namespace {

// Each is indexed by the values of its enumeration.
constexpr std::string_view kIPProtocolNames[] = {"IPv4", "IPv6", "Auto"};
constexpr std::string_view kLinkTypeNames[] = {"TCP", "QUIC", "WS", "TLS"};
constexpr std::string_view kErrorDescriptions[] = {
    "", "net error", "packet error", "connect failed", "Heartbeat-discovered link failure"};
constexpr std::string_view kStateNames[] = {"[Default]",        "[Connecting]", "[Connected]",
                                            "[Connect failed]", "[Cancelled]",  "[Timeout]",
                                            "[CloseManually]"};

std::string_view NameOf(uint32_t value, std::span<const std::string_view> names,
                        std::string_view other) {
  return value < names.size() ? names[value] : other;
}

}  // namespace

std::string_view IPProtocolVersionToString(uint32_t version) {
  return NameOf(version, kIPProtocolNames, "Unknown");
}

std::string_view LinkTypeToString(uint32_t type) { return NameOf(type, kLinkTypeNames, "Unknown"); }

std::string_view NetErrorCodeToString(uint32_t code) {
  return NameOf(code, kErrorDescriptions, "");
}

std::string_view LinkConnectionStateToString(LinkConnectionState state) {
  return NameOf(static_cast<uint32_t>(state), kStateNames, "[Unknown]");
}

std::string JoinHostAndPort(std::string_view host, uint16_t port) {
  return std::string(host) + ":" + std::to_string(port);
}

}  // namespace base::core
