/*
 * Merges the resolver's configuration and the hosts into one DnsConfig and reports it through the
 * callback when it has changed. The Mark functions say that a half is out of date, OnConfigRead
 * and OnHostsRead bring its new contents, and ReportIfComplete waits until both halves are there.
 * If that takes longer than 150 ms, OnTimeout sends an empty configuration in the meantime. The
 * name servers are also sorted into types for a histogram.
 */
#include "net/dns/dns_config_service.h"

#include <utility>

#include "base/metrics/histogram_macros.h"
#include "net/base/ip_pattern.h"

// A macro, because each histogram is kept at the place that records it.
#define RECORD_TIME_SINCE(name, since)                                                          \
  do {                                                                                          \
    if (!(since).is_null()) {                                                                   \
      HISTOGRAM_TIMES(name, base::TimeTicks::Now() - (since),                                   \
                      base::TimeDelta::FromMilliseconds(1), base::TimeDelta::FromHours(1), 50); \
    }                                                                                           \
  } while (false)

namespace net {
namespace {

// Most changes are read sooner than this, and then nobody needs to hear "not known" first.
constexpr base::TimeDelta kWithdrawalDelay = base::TimeDelta::FromMilliseconds(150);

// The first match holds.
constexpr std::pair<const char*, NameServersType> kNameServerRules[] = {
    {"8.8.8.8", NameServersType::kWellKnown},
    {"8.8.4.4", NameServersType::kWellKnown},
    {"2001:4860:4860:0:0:0:0:8888", NameServersType::kWellKnown},
    {"2001:4860:4860:0:0:0:0:8844", NameServersType::kWellKnown},
    {"127.*.*.*", NameServersType::kPrivate},
    {"0:0:0:0:0:0:0:1", NameServersType::kPrivate},
    {"10.*.*.*", NameServersType::kPrivate},
    {"172.[16-31].*.*", NameServersType::kPrivate},
    {"192.168.*.*", NameServersType::kPrivate},
    {"169.254.*.*", NameServersType::kPrivate},
    {"fe80:*:*:*:*:*:*:*", NameServersType::kPrivate},
    {"*.*.*.*", NameServersType::kPublic},
    {"*:*:*:*:*:*:*:*", NameServersType::kPublic},
};

NameServersType Classify(const IPAddress& address) {
  // The all-wildcard rules come last and catch what is left: an address in 172.20 is private by
  // the range 16 to 31, while one in 172.32 falls through to public.
  for (const auto& [text, type] : kNameServerRules) {
    IPPattern pattern;
    if (pattern.ParsePattern(text) && pattern.Match(address)) return type;
  }
  return NameServersType::kNone;
}

}  // namespace

NameServersType ClassifyNameServers(const std::vector<IPEndPoint>& nameservers) {
  NameServersType result = NameServersType::kNone;
  for (const IPEndPoint& server : nameservers) {
    const NameServersType type = Classify(server.address());
    if (type == NameServersType::kNone) continue;
    // Once two types differ the result stays kMixed, as Classify never returns that. A well-known
    // server followed by a private one gives kMixed.
    result = result == NameServersType::kNone || result == type ? type : NameServersType::kMixed;
  }
  return result;
}

void DnsConfigService::WatchConfig(Callback callback) {
  callback_ = std::move(callback);
  // Settled before the read starts, since ReportIfComplete goes by it.
  watch_failed_ = !StartWatching();
  ReadNow();
}

void DnsConfigService::MarkConfigStale() {
  RECORD_TIME_SINCE("AsyncDNS.ConfigNotifyInterval", last_config_change_);
  last_config_change_ = base::TimeTicks::Now();
  // Only the first mark since the last read starts the timer, so a burst of marks for this half
  // does not put off the withdrawal.
  if (std::exchange(have_config_, false)) StartTimer();
}

void DnsConfigService::MarkHostsStale() {
  RECORD_TIME_SINCE("AsyncDNS.HostsNotifyInterval", last_hosts_change_);
  last_hosts_change_ = base::TimeTicks::Now();
  if (std::exchange(have_hosts_, false)) StartTimer();
}

void DnsConfigService::OnConfigRead(const DnsResolverConfig& config) {
  const bool changed = config != config_.resolver;
  if (!changed) RECORD_TIME_SINCE("AsyncDNS.UnchangedConfigInterval", last_empty_sent_);
  HISTOGRAM_BOOLEAN("AsyncDNS.ConfigChange", changed);
  HISTOGRAM_ENUMERATION("AsyncDNS.NameServersType", ClassifyNameServers(config.nameservers),
                        NameServersType::kCount);
  config_.resolver = config;
  // Collected with |=, so that a change in one half is not forgotten while the other is still
  // awaited.
  need_update_ |= changed;
  have_config_ = true;
  ReportIfComplete();
}

void DnsConfigService::OnHostsRead(const DnsHosts& hosts) {
  const bool changed = hosts != config_.hosts;
  if (!changed) RECORD_TIME_SINCE("AsyncDNS.UnchangedHostsInterval", last_empty_sent_);
  HISTOGRAM_BOOLEAN("AsyncDNS.HostsChange", changed);
  if (changed) config_.hosts = hosts;
  need_update_ |= changed;
  have_hosts_ = true;
  ReportIfComplete();
}

void DnsConfigService::StartTimer() {
  // If the last report was empty, there is nothing left to withdraw.
  if (!sent_empty_) timer_.Start(kWithdrawalDelay, [this] { OnTimeout(); });
}

void DnsConfigService::OnTimeout() {
  // The receiver is about to lose its configuration, so even an unchanged one must be sent again.
  // A read that ends after 50 ms without a change stops the timer and reports nothing; after 200
  // ms the same contents are reported anew.
  need_update_ = true;
  sent_empty_ = true;
  last_empty_sent_ = base::TimeTicks::Now();
  callback_.Run({});
}

void DnsConfigService::ReportIfComplete() {
  // With a failed watch there is no waiting for the other half, since the report is empty in any
  // case.
  if (!(have_config_ && have_hosts_) && !watch_failed_) return;
  timer_.Stop();
  if (!std::exchange(need_update_, false)) return;
  sent_empty_ = false;
  // Without a watch, what was read may be out of date at any moment.
  if (watch_failed_) return callback_.Run({});
  callback_.Run(config_);
}

}  // namespace net
