/*
 * Converts between endpoints and the socket API's address structures. Ports are swapped between
 * host and network order on the way, while address bytes stay in network order throughout.
 * CreateFromAddrinfo passes each entry of the chain through FromSockAddr and copies what it keeps,
 * so the caller still owns the chain.
 */
#include "net/base/ip_endpoint.h"

#include <netdb.h>
#include <netinet/in.h>

#include <cstring>

namespace net {
namespace {

template <typename SystemAddress>
IPAddress ToIPAddress(const SystemAddress& address) {
  // The size of the system's type, 4 or 16 bytes, gives the result its family.
  return IPAddress({reinterpret_cast<const uint8_t*>(&address), sizeof address});
}

template <typename SocketAddress>
bool CopyOut(const SocketAddress& source, sockaddr* buffer, socklen_t* length) {
  if (*length < sizeof source) return false;
  std::memcpy(buffer, &source, sizeof source);
  *length = sizeof source;
  return true;
}

}  // namespace

bool IPEndPoint::FromSockAddr(const sockaddr* address, socklen_t length) {
  // The length is tested first, so that the family is not read from a buffer too short to hold it.
  if (length >= sizeof(sockaddr_in) && address->sa_family == AF_INET) {
    sockaddr_in ipv4;
    std::memcpy(&ipv4, address, sizeof ipv4);
    *this = {ToIPAddress(ipv4.sin_addr), ntohs(ipv4.sin_port)};
    return true;
  }
  if (length >= sizeof(sockaddr_in6) && address->sa_family == AF_INET6) {
    sockaddr_in6 ipv6;
    std::memcpy(&ipv6, address, sizeof ipv6);
    *this = {ToIPAddress(ipv6.sin6_addr), ntohs(ipv6.sin6_port)};
    return true;
  }
  return false;
}

bool IPEndPoint::ToSockAddr(sockaddr* address, socklen_t* length) const {
  if (address_.IsIPv4()) {
    sockaddr_in ipv4{.sin_family = AF_INET, .sin_port = htons(port_)};
    std::memcpy(&ipv4.sin_addr, address_.bytes().data(), sizeof ipv4.sin_addr);
    return CopyOut(ipv4, address, length);
  }
  if (address_.IsIPv6()) {
    // The members not named, among them the scope id, become zero.
    sockaddr_in6 ipv6{.sin6_family = AF_INET6, .sin6_port = htons(port_)};
    std::memcpy(&ipv6.sin6_addr, address_.bytes().data(), sizeof ipv6.sin6_addr);
    return CopyOut(ipv6, address, length);
  }
  return false;
}

AddressList AddressList::CreateFromAddrinfo(const addrinfo* first) {
  AddressList list;
  // getaddrinfo sets the canonical name on the first entry only.
  if (first && first->ai_canonname) list.canonical_name = first->ai_canonname;
  for (const addrinfo* result = first; result; result = result->ai_next) {
    IPEndPoint endpoint;
    // Entries of other families are left out, and the rest keep their order.
    if (endpoint.FromSockAddr(result->ai_addr, result->ai_addrlen)) {
      list.endpoints.push_back(std::move(endpoint));
    }
  }
  return list;
}

}  // namespace net
