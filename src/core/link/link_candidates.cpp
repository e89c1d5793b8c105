/*
 * Turns the resolved addresses of a link server into the attempts to make, in starting order. With
 * racing off, all addresses are joined into one candidate. With racing on, they are filtered, one
 * is picked for each family, and FirstFamily decides which goes first: by the configured
 * preference, else by the records of the last connect while they are fresh, else IPv6. Nothing is
 * stored here; the outcome depends on the arguments, among them the time and the records that the
 * core holds.
 */
#include "core/link/link_candidates.h"

#include <algorithm>
#include <optional>

#include "extension/log/log.h"

namespace base::core {
namespace {

std::vector<net::HostAddress> UsableAddresses(const std::list<net::HostAddress>& resolved) {
  std::vector<net::HostAddress> usable;
  for (const net::HostAddress& entry : resolved) {
    if (entry.link_local) {
      KLOG_APP("[LinkServiceMultiple] preprocess, skip link local address: {0}", entry.address);
    } else if (entry.loopback) {
      KLOG_APP("[LinkServiceMultiple] preprocess, skip loopback address: {0}", entry.address);
    } else {
      usable.push_back(entry);
    }
  }
  for (const net::HostAddress& entry : usable) {
    KLOG_APP(
        "[LinkServiceMultiple] after filter resolved address: {0}, family: {1}, loopback: {2}, "
        "link local: {3}",
        entry.address, entry.family, entry.loopback, entry.link_local);
  }
  return usable;
}

std::string JoinAddresses(const std::list<net::HostAddress>& resolved, uint16_t port) {
  std::string joined;
  for (const net::HostAddress& entry : resolved) {
    if (!joined.empty()) joined += ",";
    joined += JoinHostAndPort(entry.address, port);
  }
  return joined;
}

// Empty when no attempt of this family connected; failed and cancelled attempts are left out, as
// their durations say nothing about speed.
std::optional<int64_t> FastestConnect(const std::vector<DualStackRacingRecord>& records,
                                      int32_t ip_protocol) {
  std::optional<int64_t> fastest;
  for (const DualStackRacingRecord& record : records) {
    if (record.state == LinkConnectionState::kConnected && record.ip_protocol == ip_protocol) {
      fastest = std::min(fastest.value_or(record.duration), record.duration);
    }
  }
  return fastest;
}

IPProtocolVersion FasterFamily(const std::vector<DualStackRacingRecord>& records) {
  const std::optional<int64_t> ipv4 = FastestConnect(records, kIPv4);
  const std::optional<int64_t> ipv6 = FastestConnect(records, kIPv6);
  if (ipv4 && ipv6) {
    // A tie goes to IPv6: 40 against 40 gives IPv6, while 30 for IPv4 against 45 for IPv6 gives
    // IPv4.
    const IPProtocolVersion faster = *ipv6 <= *ipv4 ? kIPv6 : kIPv4;
    KLOG_APP(
        "[LinkServiceMultiple] dual stack racing result, IPv4 duration: {0}, IPv6 duration: {1}, "
        "use {2} as default.",
        *ipv4, *ipv6, IPProtocolVersionToString(faster));
    return faster;
  }
  if (ipv4) {
    KLOG_APP("[LinkServiceMultiple] no connected IPv6 result, use IPv4 as default.");
    return kIPv4;
  }
  KLOG_APP(ipv6 ? "[LinkServiceMultiple] no connected IPv4 result, use IPv6 as default."
                : "[LinkServiceMultiple] no connected result, use IPv6 as default.");
  return kIPv6;
}

IPProtocolVersion FirstFamily(const LinkConfig& config, const ILinkDelegate& core, uint64_t now) {
  if (!config.preferredFamily.empty()) {
    KLOG_APP("[LinkServiceMultiple] preferred IP protocol version: {0}, use it as default.",
             config.preferredFamily);
    // Any text other than the name of IPv6 selects IPv4.
    return config.preferredFamily == IPProtocolVersionToString(kIPv6) ? kIPv6 : kIPv4;
  }
  std::vector<DualStackRacingRecord> records;
  const uint64_t timestamp = core.GetDualStackRacingRecords(records);
  // A single record cannot compare two families.
  if (records.size() < 2) {
    KLOG_APP("[LinkServiceMultiple] no dual stack racing result, use IPv6 as default.");
    return kIPv6;
  }
  // With a timestamp of 1000 and a lifetime of 600, the records still count at 1600 and are
  // expired at 1601.
  if (timestamp + config.cacheTtlSeconds < now) {
    KLOG_APP(
        "[LinkServiceMultiple] dual stack racing result is expired, record timestamp: {0}, "
        "current: {1}, use IPv6 as default.",
        timestamp, now);
    return kIPv6;
  }
  return FasterFamily(records);
}

}  // namespace

std::vector<LinkCandidate> ChooseLinkCandidates(const std::list<net::HostAddress>& resolved,
                                                uint32_t mode, uint16_t port,
                                                const LinkConfig& config, const ILinkDelegate& core,
                                                uint64_t now) {
  const std::vector<net::HostAddress> usable = UsableAddresses(resolved);
  // This takes the unfiltered list, so link-local and loopback addresses are in it too.
  if (!config.dualStackRacing) return {{mode, JoinAddresses(resolved, port)}};

  std::vector<LinkCandidate> candidates;
  const auto add = [&](IPProtocolVersion ip_protocol, net::AddressFamily family) {
    std::vector<net::HostAddress> own = usable;
    std::erase_if(own, [family](const net::HostAddress& entry) { return entry.family != family; });
    // With three addresses, second 100 picks index 1 and second 101 index 2. The test for an empty
    // list also keeps the modulo from dividing by zero.
    if (!own.empty()) candidates.push_back({ip_protocol, own[now % own.size()].address});
  };
  add(kIPv6, net::AddressFamily::kIPv6);
  add(kIPv4, net::AddressFamily::kIPv4);
  // The order matters only when both families are present. IPv6 was added first, so only a choice
  // of IPv4 needs the swap.
  if (candidates.size() == 2 && FirstFamily(config, core, now) == kIPv4) {
    std::ranges::reverse(candidates);
  }
  return candidates;
}

}  // namespace base::core
