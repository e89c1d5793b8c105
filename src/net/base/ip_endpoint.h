#pragma once

#include <sys/socket.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "net/base/ip_address.h"

struct addrinfo;

namespace net {

// An address and a port.
class IPEndPoint {
 public:
  IPEndPoint() = default;
  IPEndPoint(IPAddress address, uint16_t port) : address_(std::move(address)), port_(port) {}

  const IPAddress& address() const { return address_; }
  uint16_t port() const { return port_; }
  AddressFamily GetFamily() const { return address_.family(); }

  // Fails, changing nothing, for a family other than IPv4 or IPv6 and for a short length.
  bool FromSockAddr(const sockaddr* address, socklen_t length);

  // `length` is the buffer's size on the way in and the address's size on the way out.
  bool ToSockAddr(sockaddr* address, socklen_t* length) const;

  bool operator==(const IPEndPoint&) const = default;

 private:
  IPAddress address_;
  uint16_t port_ = 0;
};

// What a host name resolves to, in the resolver's order.
struct AddressList {
  static AddressList CreateFromAddrinfo(const addrinfo* first);

  std::vector<IPEndPoint> endpoints;
  std::string canonical_name;
};

}  // namespace net
