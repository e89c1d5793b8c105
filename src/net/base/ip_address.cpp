/*
 * Turns the text of an IP literal into bytes in network order, and classifies or prints such
 * bytes. AssignFromIPLiteral picks the IPv4 or IPv6 reader by the presence of a colon. Both
 * readers fill a separate vector, which replaces the address only after complete success. The
 * number of bytes is what tells the family, so a reader has to end with exactly 4 or 16.
 */
#include "net/base/ip_address.h"

#include <arpa/inet.h>

#include <algorithm>
#include <charconv>
#include <optional>

namespace net {
namespace {

using Bytes = std::vector<uint8_t>;
constexpr size_t kNotFound = std::string_view::npos;

// Succeeds only if the whole text is digits of the base and fits in 32 bits: from_chars stops at
// the first other character, hence the comparison with the end. Empty text fails.
std::optional<uint32_t> ParseDigits(std::string_view digits, int base) {
  uint32_t value = 0;
  const char* const end = digits.data() + digits.size();
  const auto result = std::from_chars(digits.data(), end, value, base);
  if (result.ec != std::errc() || result.ptr != end) return std::nullopt;
  return value;
}

// A leading zero selects octal, so "010" is 8 and "08" fails.
std::optional<uint32_t> ParseIPv4Component(std::string_view text) {
  if (text.starts_with("0x") || text.starts_with("0X")) return ParseDigits(text.substr(2), 16);
  return ParseDigits(text, text.starts_with('0') ? 8 : 10);
}

// Fails when the value does not fit.
bool AppendBigEndian(std::optional<uint32_t> value, size_t size, Bytes& bytes) {
  // Widened to 64 bits because shifting a 32-bit value by 32, as size 4 asks, is undefined.
  if (!value || uint64_t{*value} >> (8 * size) != 0) return false;
  while (size-- > 0) bytes.push_back(static_cast<uint8_t>(*value >> (8 * size)));
  return true;
}

bool AppendIPv4(std::string_view text, Bytes& bytes) {
  if (text.ends_with('.')) text.remove_suffix(1);
  size_t missing = IPAddress::kIPv4Size;
  for (size_t dot; (dot = text.find('.')) != kNotFound; text.remove_prefix(dot + 1)) {
    // For "127.1" the dot lowers this to 3, so the last component becomes 0, 0, 1. A fourth dot
    // lowers it to 0 and fails.
    if (--missing == 0) return false;
    if (!AppendBigEndian(ParseIPv4Component(text.substr(0, dot)), 1, bytes)) return false;
  }
  // The last component fills all the bytes that are left.
  return AppendBigEndian(ParseIPv4Component(text), missing, bytes);
}

// Reads groups separated by single colons. Where they end the address, the last may be IPv4 text.
bool AppendIPv6Groups(std::string_view text, bool ends_address, Bytes& bytes) {
  constexpr size_t kMaxGroupDigits = 4;
  // Either side of "::" may be empty, as in "::1".
  if (text.empty()) return true;
  for (;;) {
    const size_t colon = text.find(':');
    const std::string_view group = text.substr(0, colon);
    const bool last = colon == kNotFound;
    if (last && ends_address && group.find('.') != kNotFound) return AppendIPv4(group, bytes);
    if (group.size() > kMaxGroupDigits) return false;
    if (!AppendBigEndian(ParseDigits(group, 16), 2, bytes)) return false;
    if (last) return true;
    text.remove_prefix(colon + 1);
  }
}

bool ParseIPv6(std::string_view text, Bytes& bytes) {
  const size_t gap = text.find("::");
  if (gap == kNotFound) {
    return AppendIPv6Groups(text, true, bytes) && bytes.size() == IPAddress::kIPv6Size;
  }
  Bytes tail;
  // The gap must stand for at least one group, so the two sides together may not fill all 16
  // bytes.
  if (!AppendIPv6Groups(text.substr(0, gap), false, bytes) ||
      !AppendIPv6Groups(text.substr(gap + 2), true, tail) ||
      bytes.size() + tail.size() >= IPAddress::kIPv6Size) {
    return false;
  }
  // The resize supplies the gap's zeros. For "fe80::1" the head is fe 80, and the tail 00 01 lands
  // in bytes 14 and 15.
  bytes.resize(IPAddress::kIPv6Size);
  std::copy_backward(tail.begin(), tail.end(), bytes.end());
  return true;
}

}  // namespace

IPAddress IPAddress::FromIPLiteral(std::string_view literal) {
  IPAddress address;
  address.AssignFromIPLiteral(literal);
  return address;
}

bool IPAddress::AssignFromIPLiteral(std::string_view literal) {
  Bytes bytes;
  const bool is_ipv6 = literal.find(':') != kNotFound;
  if (!(is_ipv6 ? ParseIPv6(literal, bytes) : AppendIPv4(literal, bytes))) return false;
  bytes_ = std::move(bytes);
  return true;
}

bool IPAddress::IsLoopback() const {
  if (IsIPv4()) return bytes_[0] == IN_LOOPBACKNET;
  // An invalid address has no bytes, so the lengths differ and the answer is false.
  return std::ranges::equal(bytes_, in6addr_loopback.s6_addr);
}

bool IPAddress::IsLinkLocal() const {
  if (IsIPv4()) return bytes_[0] == 169 && bytes_[1] == 254;
  // The mask keeps the top two bits, so fe80 to febf pass: 0xBF gives 0x80, while 0xC0 stays 0xC0.
  return IsIPv6() && bytes_[0] == 0xFE && (bytes_[1] & 0xC0) == 0x80;
}

AddressFamily IPAddress::family() const {
  if (IsIPv4()) return AddressFamily::kIPv4;
  return IsIPv6() ? AddressFamily::kIPv6 : AddressFamily::kUnspecified;
}

std::string IPAddress::ToString() const {
  char text[INET6_ADDRSTRLEN] = "";
  if (IsValid()) inet_ntop(IsIPv4() ? AF_INET : AF_INET6, bytes_.data(), text, sizeof text);
  return text;
}

}  // namespace net
