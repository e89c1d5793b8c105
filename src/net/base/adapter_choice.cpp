/*
 * Picks one adapter from a list, either for its hardware address or for the kind of connection it
 * gives. Both functions take the list by value, erase the adapters that do not qualify, and let
 * the smallest rank win, with the earlier adapter winning a tie.
 */
#include "net/base/adapter_choice.h"

#include <algorithm>
#include <utility>

#include "base/strings/string_util.h"
#include "base/strings/stringprintf.h"

namespace net {
namespace {

using platform::NetworkAdapter;
using Kind = NetworkAdapter::Kind;

constexpr size_t kMacAddressSize = 6;
constexpr const char* kWordsOfUnrealAdapters[] = {"vmware", "virtual", "loopback "};

bool IsRealAndConnected(const NetworkAdapter& adapter) {
  // The line feed keeps a word from matching across the end of the name and the start of the
  // description.
  const std::string texts = base::ToLowerASCII(adapter.name + "\n" + adapter.description);
  return adapter.is_up && !adapter.addresses.empty() && adapter.kind != Kind::kLoopback &&
         std::ranges::none_of(kWordsOfUnrealAdapters,
                              [&](const char* word) { return texts.find(word) != texts.npos; });
}

}  // namespace

std::optional<std::string> ChooseMacAddress(std::vector<NetworkAdapter> adapters) {
  std::erase_if(adapters, [](const NetworkAdapter& adapter) {
    return adapter.kind == Kind::kLoopback || adapter.hardware_address.size() != kMacAddressSize;
  });
  if (adapters.empty()) return std::nullopt;
  const auto rank = [](const NetworkAdapter& adapter) {
    // False sorts before true: hardware Ethernet comes first, then other hardware, then software
    // Ethernet, then other software.
    return std::pair(adapter.is_software, adapter.kind != Kind::kEthernet);
  };
  const auto& mac = std::ranges::min_element(adapters, {}, rank)->hardware_address;
  return base::StringPrintf("%02x-%02x-%02x-%02x-%02x-%02x", mac[0], mac[1], mac[2], mac[3], mac[4],
                            mac[5]);
}

NetworkChangeNotifier::ConnectionType ChooseConnectionType(std::vector<NetworkAdapter> adapters) {
  std::erase_if(adapters, [](const auto& adapter) { return !IsRealAndConnected(adapter); });
  if (adapters.empty()) return NetworkChangeNotifier::CONNECTION_NONE;
  // Ethernet gets no preference here, so the first hardware adapter in the list decides.
  switch (std::ranges::min_element(adapters, {}, &NetworkAdapter::is_software)->kind) {
    case Kind::kEthernet:
      return NetworkChangeNotifier::CONNECTION_ETHERNET;
    case Kind::kWireless:
      return NetworkChangeNotifier::CONNECTION_WIFI;
    default:
      return NetworkChangeNotifier::CONNECTION_UNKNOWN;
  }
}

}  // namespace net
