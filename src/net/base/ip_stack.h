#pragma once

#include <cstdint>
#include <string>

#include "net/base/ip_address.h"

// Which IP stack a connection uses. Mind that the numbers of these two types and of AddressFamily
// all differ.
namespace net {

// What one connection asks for. kAuto leaves it to the process's policy.
enum class IPVersion : uint32_t { kIPv4 = 0, kIPv6 = 1, kAuto = 2 };

// kPerHost lets the host's addresses decide.
enum class IPStackPolicy : uint32_t { kPerHost = 0, kIPv4 = 1, kIPv6 = 2 };

// Process-wide; kIPv4 until it is set. Any thread.
void SetIPStackPolicy(IPStackPolicy policy);
IPStackPolicy GetIPStackPolicy();

// Whether `host` is an IP literal; if so, `family` gets its family.
bool GetIPAddressFamily(const std::string& host, AddressFamily* family);

// Resolves `host` (the service's default host when empty), blocking: kUnspecified when it has
// addresses of both families, kIPv6 when it has only those, kIPv4 otherwise.
AddressFamily GetHostIPFamily(const std::string& host);

}  // namespace net
