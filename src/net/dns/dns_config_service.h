#pragma once

#include <memory>
#include <vector>

#include "base/callback.h"
#include "base/timer/timer.h"
#include "net/dns/dns_config.h"

namespace net {

// The numbers are recorded in a histogram.
enum class NameServersType { kNone, kWellKnown, kPrivate, kPublic, kMixed, kCount };

NameServersType ClassifyNameServers(const std::vector<IPEndPoint>& nameservers);

// Merges the resolver's configuration and the hosts, which a subclass reads and watches, and
// reports the whole whenever it has changed. While it is not known, because a change takes long to
// read or a watch has failed, an empty one is reported. Lives on one thread with a message loop.
class DnsConfigService {
 public:
  using Callback = base::Callback<void(const DnsConfig&)>;

  static std::unique_ptr<DnsConfigService> CreateSystemService();

  DnsConfigService() = default;
  virtual ~DnsConfigService() = default;

  void WatchConfig(Callback callback);

 protected:
  virtual void ReadNow() = 0;
  virtual bool StartWatching() = 0;

  // A half may have changed, and is being read again.
  void MarkConfigStale();
  void MarkHostsStale();

  void OnConfigRead(const DnsResolverConfig& config);
  void OnHostsRead(const DnsHosts& hosts);

  void MarkWatchFailed() { watch_failed_ = true; }

 private:
  void StartTimer();
  void OnTimeout();
  void ReportIfComplete();

  Callback callback_;
  DnsConfig config_;
  bool watch_failed_ = false;
  bool have_config_ = false;
  bool have_hosts_ = false;
  bool need_update_ = false;
  bool sent_empty_ = true;  // Also before the first report.
  base::TimeTicks last_config_change_;
  base::TimeTicks last_hosts_change_;
  base::TimeTicks last_empty_sent_;
  base::OneShotTimer timer_;
};

}  // namespace net
