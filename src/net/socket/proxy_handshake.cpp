#include "net/socket/proxy_handshake.h"

#include <algorithm>
#include <string_view>

#include "extension/strings/encoding.h"
#include "net/base/ip_address.h"

namespace net {
namespace {

constexpr size_t kMaxSocksTextSize = 255;
constexpr char kSocksConnect = 1;

std::string PortBytes(uint16_t port) {
  return {static_cast<char>(port >> 8), static_cast<char>(port & 0xFF)};
}

std::string AddressBytes(const IPAddress& address) {
  return {address.bytes().begin(), address.bytes().end()};
}

// Host names come from servers, so they must not be able to add to a request.
bool IsPlainHost(std::string_view host) {
  return !host.empty() && host.size() <= kMaxSocksTextSize &&
         std::ranges::all_of(host, [](unsigned char c) { return c > ' ' && c != 0x7F; });
}

// HTTP CONNECT with Basic authentication (RFC 9110, RFC 7617).
class HttpHandshake final : public ProxyHandshake {
 public:
  HttpHandshake(const ProxySetting& proxy, const std::string& host, uint16_t port) {
    const bool is_ipv6 = IPAddress::FromIPLiteral(host).IsIPv6();
    const std::string target = (is_ipv6 ? "[" + host + "]" : host) + ":" + std::to_string(port);
    std::string request = "CONNECT " + target + " HTTP/1.1\r\nHost: " + target + "\r\n";
    if (!proxy.user_name.empty()) {
      request += "Proxy-Authorization: Basic " +
                 kbase::Base64Encode(proxy.user_name + ":" + proxy.password) + "\r\n";
    }
    Ask(request + "\r\n");
  }

 private:
  Status JudgeReply(const std::string& reply) override {
    constexpr size_t kMaxHeadSize = 16 * 1024;
    if (reply.size() > kMaxHeadSize) return Status::kRefused;
    if (!reply.ends_with("\n\r\n") && !reply.ends_with("\n\n")) return Status::kInProgress;
    const bool success = reply.starts_with("HTTP/") && reply[reply.find(' ') + 1] == '2';
    return success ? Status::kTunnelOpen : Status::kRefused;
  }
};

// SOCKS4, and for anything but an IPv4 literal its extension 4a.
class Socks4Handshake final : public ProxyHandshake {
 public:
  Socks4Handshake(const ProxySetting& proxy, const std::string& host, uint16_t port) {
    constexpr char kVersion = 4;
    const std::string name_follows{0, 0, 0, 1};
    const IPAddress address = IPAddress::FromIPLiteral(host);
    std::string request = std::string{kVersion, kSocksConnect} + PortBytes(port);
    request += address.IsIPv4() ? AddressBytes(address) : name_follows;
    request += proxy.user_name + '\0';
    if (!address.IsIPv4()) request += host + '\0';
    Ask(std::move(request));
  }

 private:
  Status JudgeReply(const std::string& reply) override {
    constexpr size_t kReplySize = 8;
    constexpr char kGranted = 90;
    if (reply.size() < kReplySize) return Status::kInProgress;
    return reply[1] == kGranted ? Status::kTunnelOpen : Status::kRefused;
  }
};

// SOCKS5 with user name and password (RFC 1928, RFC 1929).
class Socks5Handshake final : public ProxyHandshake {
 public:
  Socks5Handshake(const ProxySetting& proxy, const std::string& host, uint16_t port)
      : connect_(std::string{kVersion, kSocksConnect, 0} + Destination(host) + PortBytes(port)) {
    std::string methods{kNoAuthentication};
    if (!proxy.user_name.empty()) {
      methods += kPassword;
      login_ = kLoginVersion + Counted(proxy.user_name) + Counted(proxy.password);
    }
    Ask(kVersion + Counted(methods));
  }

 private:
  enum class Stage { kMethod, kLogin, kConnect };

  static constexpr char kVersion = 5;
  static constexpr char kLoginVersion = 1;
  static constexpr char kNoAuthentication = 0;
  static constexpr char kPassword = 2;
  static constexpr char kSucceeded = 0;
  static constexpr char kIPv4Address = 1;
  static constexpr char kNameAddress = 3;
  static constexpr char kIPv6Address = 4;

  static std::string Counted(const std::string& text) {
    return static_cast<char>(text.size()) + text;
  }

  static std::string Destination(const std::string& host) {
    const IPAddress address = IPAddress::FromIPLiteral(host);
    if (!address.IsValid()) return kNameAddress + Counted(host);
    return (address.IsIPv4() ? kIPv4Address : kIPv6Address) + AddressBytes(address);
  }

  Status JudgeReply(const std::string& reply) override {
    // Every reply begins with a version and a verdict.
    if (reply.size() < 2) return Status::kInProgress;
    const char verdict = reply[1];
    if (stage_ != Stage::kLogin && reply[0] != kVersion) return Status::kRefused;
    if (stage_ == Stage::kMethod && verdict == kPassword && !login_.empty()) {
      stage_ = Stage::kLogin;
      return Ask(login_);
    }
    static_assert(kNoAuthentication == kSucceeded);
    if (verdict != kSucceeded) return Status::kRefused;
    if (stage_ == Stage::kConnect) return AwaitBoundAddress(reply);
    stage_ = Stage::kConnect;
    return Ask(connect_);
  }

  // The last reply ends with the proxy's own address and port, which are of no use here.
  static Status AwaitBoundAddress(const std::string& reply) {
    constexpr size_t kTypeOffset = 3;
    constexpr size_t kAddressOffset = 4;
    if (reply.size() <= kAddressOffset) return Status::kInProgress;
    size_t size = kAddressOffset + sizeof(uint16_t);
    switch (reply[kTypeOffset]) {
      case kIPv4Address:
        size += IPAddress::kIPv4Size;
        break;
      case kIPv6Address:
        size += IPAddress::kIPv6Size;
        break;
      case kNameAddress:
        size += 1 + static_cast<uint8_t>(reply[kAddressOffset]);
        break;
      default:
        return Status::kRefused;
    }
    return reply.size() < size ? Status::kInProgress : Status::kTunnelOpen;
  }

  const std::string connect_;
  std::string login_;
  Stage stage_ = Stage::kMethod;
};

}  // namespace

bool ProxyHandshake::IsTunnelled(const ProxySetting& proxy) {
  return proxy.IsEnabled() &&
         (proxy.type == ProxyType::kHttp || proxy.type == ProxyType::kSocks4 ||
          proxy.type == ProxyType::kSocks4a || proxy.type == ProxyType::kSocks5);
}

std::unique_ptr<ProxyHandshake> ProxyHandshake::Create(const ProxySetting& proxy,
                                                       const std::string& host, uint16_t port) {
  if (!IsPlainHost(host)) return nullptr;
  switch (proxy.type) {
    case ProxyType::kHttp:
      return std::make_unique<HttpHandshake>(proxy, host, port);
    case ProxyType::kSocks4:
      if (!IPAddress::FromIPLiteral(host).IsIPv4()) return nullptr;
      [[fallthrough]];
    case ProxyType::kSocks4a:
      if (proxy.user_name.find('\0') != std::string::npos) return nullptr;
      return std::make_unique<Socks4Handshake>(proxy, host, port);
    case ProxyType::kSocks5:
      if (std::max(proxy.user_name.size(), proxy.password.size()) > kMaxSocksTextSize) {
        return nullptr;
      }
      return std::make_unique<Socks5Handshake>(proxy, host, port);
    default:
      return nullptr;
  }
}

}  // namespace net
