#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {

struct NetworkAdapter {
  enum class Kind { kEthernet, kWireless, kLoopback, kOther };

  bool operator==(const NetworkAdapter&) const = default;

  std::string name;
  std::string description;
  Kind kind = Kind::kOther;
  bool is_up = false;        // Switched on, and with a carrier.
  bool is_software = false;  // A bridge, a tunnel, a container's end of a pair.
  std::vector<uint8_t> hardware_address;
  std::vector<std::vector<uint8_t>> addresses;  // Of 4 or 16 bytes each, in network order.
};

// The adapters in the kernel's order; nullopt, with errno set, when it will not tell.
std::optional<std::vector<NetworkAdapter>> ListNetworkAdapters();

// A non-blocking netlink socket that becomes readable when an adapter or an address may have
// changed; -1 when that is refused. The caller closes it.
int OpenAdapterChangeSocket();

// Discards what has arrived on that socket. False when it has stopped working.
bool DrainAdapterChangeSocket(int socket);

}  // namespace platform
