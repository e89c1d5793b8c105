// The values and records that the link service, its sockets and the core pass to each other.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace base::core {

enum IPProtocolVersion : uint32_t { kIPv4 = 0, kIPv6 = 1, kIPAuto = 2 };

// The transport of a link. The link service takes any other number for TCP.
enum LinkType : uint32_t { kLinkTcp = 0, kLinkQuic = 1, kLinkWebSocket = 2, kLinkTls = 3 };

// How a connection attempt or a link ended.
enum NetErrorCode : uint32_t {
  kNetSuccess = 0,
  kNetError = 1,
  kPacketError = 2,
  kConnectFailed = 3,
  kHeartbeatFailed = 4,
  kClosedByOwner = 5,
};

// "IPv4", "IPv6", "Auto" or "Unknown".
std::string_view IPProtocolVersionToString(uint32_t version);
// "TCP", "QUIC", "WS", "TLS" or "Unknown".
std::string_view LinkTypeToString(uint32_t type);
// The description that statistics give; empty for a code that has none.
std::string_view NetErrorCodeToString(uint32_t code);

// Where a socket is to connect.
struct LinkAddress {
  uint32_t ip_protocol = kIPv4;
  std::string target;         // The address that was resolved for this attempt.
  std::string host;           // The name or address that the link service was given.
  std::string verify_domain;  // The name that a TLS certificate must match.
  uint16_t port = 0;
  uint32_t timeout_ms = 5000;
};

struct ConnectedLinkAddress {
  std::string address;
  uint16_t port = 0;
  uint32_t link_type = kLinkTcp;
  uint32_t ip_protocol = kIPv4;
  std::string verify_domain;
};

struct LinkConfig {
  bool dualStackRacing = true;           // Race IPv4 and IPv6 when both resolve.
  bool waitAllConnections = true;        // Let the loser finish instead of closing it.
  uint64_t cacheTtlSeconds = 600;        // How long the last race's result counts.
  uint64_t racingDelayMs = 280;          // The first family's head start.
  std::string preferredFamily = "IPv6";  // When empty, the last race's result decides.
};

enum class LinkConnectionState : uint32_t {
  kDefault = 0,  // Not started yet.
  kConnecting = 1,
  kConnected = 2,
  kConnectFailed = 3,
  kCancelled = 4,  // Never started, because the other family won.
  kTimeout = 5,
  kClosedManually = 6,  // Closed because the other family won.
};

// In square brackets, as the log shows it.
std::string_view LinkConnectionStateToString(LinkConnectionState state);

// "host:port", as statistics name a server. An IPv6 address gets no brackets.
std::string JoinHostAndPort(std::string_view host, uint16_t port);

// What the core remembers about one attempt of the last connect.
struct DualStackRacingRecord {
  uint32_t connection_type = kLinkTcp;
  int32_t ip_protocol = kIPv4;
  std::string host;  // The link address, a colon and the port.
  std::string address;
  uint16_t port = 0;
  LinkConnectionState state = LinkConnectionState::kDefault;
  int64_t duration = -1;  // Milliseconds; -1 when unknown.
};

}  // namespace base::core
