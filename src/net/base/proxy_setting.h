#pragma once

#include <cstdint>
#include <string>

namespace net {

// The client socket speaks kHttp, kSocks4, kSocks4a and kSocks5, and goes direct for the others.
// The HTTP client speaks them all.
enum class ProxyType : uint32_t {
  kNone = 0,
  kHttp = 1,
  kHttp10 = 2,
  kHttps = 3,
  kSocks4 = 4,
  kSocks4a = 5,
  kSocks5 = 6,
  kSocks5Hostname = 7,
};

struct ProxySetting {
  bool IsEnabled() const { return type != ProxyType::kNone && !host.empty(); }

  ProxyType type = ProxyType::kNone;
  std::string host;
  uint16_t port = 0;
  std::string user_name;
  std::string password;
};

}  // namespace net
