#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace net {

enum class AddressFamily : uint32_t { kUnspecified = 0, kIPv4 = 1, kIPv6 = 2 };

// An IP address as its bytes in network order: 4, 16, or none.
class IPAddress {
 public:
  static constexpr size_t kIPv4Size = 4;
  static constexpr size_t kIPv6Size = 16;

  IPAddress() = default;
  explicit IPAddress(std::span<const uint8_t> bytes) : bytes_(bytes.begin(), bytes.end()) {}

  // The address that `literal` spells; an invalid one when it spells none.
  static IPAddress FromIPLiteral(std::string_view literal);

  // Reads IPv6 text, or IPv4 text in any of its traditional forms ("127.1", "0x7f000001",
  // "0177.0.0.1"). Keeps the present value on failure.
  bool AssignFromIPLiteral(std::string_view literal);

  bool IsIPv4() const { return bytes_.size() == kIPv4Size; }
  bool IsIPv6() const { return bytes_.size() == kIPv6Size; }
  bool IsValid() const { return IsIPv4() || IsIPv6(); }
  bool IsLoopback() const;   // 127.0.0.0/8 or ::1
  bool IsLinkLocal() const;  // 169.254.0.0/16 or fe80::/10
  AddressFamily family() const;
  const std::vector<uint8_t>& bytes() const { return bytes_; }

  // Empty for an invalid address.
  std::string ToString() const;

  bool operator==(const IPAddress&) const = default;

 private:
  std::vector<uint8_t> bytes_;
};

}  // namespace net
