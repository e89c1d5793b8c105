/*
 * Parses an address pattern into a list of number ranges per component and tests addresses against
 * it. An address matches when each component's value lies in at least one of that component's
 * ranges. The number base, the largest number, the component count and the bytes per component all
 * depend on is_ipv4_, so ParsePattern sets it before it parses a component.
 */
#include "net/base/ip_pattern.h"

#include <algorithm>
#include <utility>

#include "base/strings/string_number_conversions.h"
#include "base/strings/string_split.h"

namespace net {
namespace {

constexpr size_t kIPv4Components = 4;
constexpr size_t kIPv6Components = 8;

std::vector<std::string> SplitTrimmed(std::string_view text, std::string_view separator) {
  // Keeps empty pieces, since dropping them would let "1.2..3.4" pass as four components.
  return base::SplitString(text, separator, base::TRIM_WHITESPACE, base::SPLIT_WANT_ALL);
}

}  // namespace

bool IPPattern::ParsePattern(std::string_view pattern) {
  // Stays empty until the whole pattern has parsed, and Match refuses an empty one.
  components_.clear();
  is_ipv4_ = pattern.find(':') == pattern.npos;
  std::vector<Component> components;
  for (const std::string& text : SplitTrimmed(pattern, is_ipv4_ ? "." : ":")) {
    if (!ParseComponent(text, components.emplace_back())) return false;
  }
  if (components.size() != (is_ipv4_ ? kIPv4Components : kIPv6Components)) return false;
  components_ = std::move(components);
  return true;
}

bool IPPattern::ParseComponent(std::string_view text, Component& component) const {
  if (text == "*") {
    component = {{0, MaxNumber()}};
    return true;
  }
  if (uint32_t number = 0; ParseNumber(text, number)) {
    component = {{number, number}};
    return true;
  }
  if (!text.starts_with('[') || !text.ends_with(']')) return false;
  for (const std::string& piece : SplitTrimmed(text.substr(1, text.size() - 2), ",")) {
    const auto bounds =
        base::SplitString(piece, "-", base::KEEP_WHITESPACE, base::SPLIT_WANT_NONEMPTY);
    Range& range = component.emplace_back();
    // A single number leaves one bound, which front and back both read: "5" becomes 5 to 5.
    if (bounds.empty() || bounds.size() > 2 || !ParseNumber(bounds.front(), range.minimum) ||
        !ParseNumber(bounds.back(), range.maximum)) {
      return false;
    }
  }
  // "[]" yields no pieces and so no ranges.
  return !component.empty();
}

bool IPPattern::ParseNumber(std::string_view text, uint32_t& number) const {
  return (is_ipv4_ ? base::StringToUint(text, &number) : base::HexStringToUInt(text, &number)) &&
         number <= MaxNumber();
}

bool IPPattern::Match(const IPAddress& address) const {
  if (components_.empty() || !(is_ipv4_ ? address.IsIPv4() : address.IsIPv6())) return false;
  auto byte = address.bytes().begin();
  for (const Component& component : components_) {
    uint32_t value = *byte++;
    // An IPv6 component spans two bytes, the high one first: fe 80 becomes 0xfe80.
    if (!is_ipv4_) value = value << 8 | *byte++;
    const auto holds = [value](Range range) {
      return range.minimum <= value && value <= range.maximum;
    };
    if (std::ranges::none_of(component, holds)) return false;
  }
  return true;
}

}  // namespace net
