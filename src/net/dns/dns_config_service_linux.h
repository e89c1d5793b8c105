#pragma once

#include <memory>

#include "base/files/file_path_watcher.h"
#include "net/base/network_change_notifier.h"
#include "net/dns/dns_config_service.h"
#include "net/dns/serial_worker.h"

namespace net::internal {

// Reads resolv.conf and the hosts file on the worker pool, and again when they change. The hosts
// are also read again when the machine's addresses change, as they include its own name.
class DnsConfigServiceLinux : public DnsConfigService,
                              private NetworkChangeNotifier::IPAddressObserver {
 public:
  DnsConfigServiceLinux(base::FilePath config_path, base::FilePath hosts_path);
  ~DnsConfigServiceLinux() override;

 private:
  class ConfigReader;
  class HostsReader;

  void ReadNow() override;
  bool StartWatching() override;
  void OnIPAddressChanged() override;
  void OnConfigChanged(bool watch_works);
  void OnHostsChanged(bool watch_works);

  const base::FilePath config_path_;
  const base::FilePath hosts_path_;
  const std::shared_ptr<SerialWorker> config_reader_;
  const std::shared_ptr<SerialWorker> hosts_reader_;
  base::OneShotTimer config_retry_timer_;
  base::FilePathWatcher config_watcher_;
  base::FilePathWatcher hosts_watcher_;
};

}  // namespace net::internal
