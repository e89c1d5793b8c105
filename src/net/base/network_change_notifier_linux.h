#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "base/memory/weak_ptr.h"
#include "base/timer/timer.h"
#include "base/win/object_watcher.h"
#include "base/win/scoped_handle.h"
#include "net/base/network_change_notifier.h"
#include "platform/network_adapters.h"

namespace net {

// Watches the adapters over netlink, and owns the thread that watches the DNS configuration. The
// type is CONNECTION_NONE when no adapter but loopback is up with an address, and otherwise, also
// where netlink is refused, CONNECTION_UNKNOWN.
class NetworkChangeNotifierLinux : public NetworkChangeNotifier,
                                   private base::win::ObjectWatcher::Delegate {
 public:
  NetworkChangeNotifierLinux();
  ~NetworkChangeNotifierLinux() override;

  // Starts the watch; if that fails, keeps trying.
  void WatchForAddressChange();

  // Behind the functions of the same names in net_util.h.
  static void SetOnlineForTesting(std::optional<bool> online);
  static std::optional<bool> GetOnlineForTesting();
  static void SpeedUpForTesting(int factor);

 private:
  class DnsConfigServiceThread;
  using Adapters = std::optional<std::vector<platform::NetworkAdapter>>;

  static CalculatorDelays MakeCalculatorDelays();

  bool WatchForAddressChangeInternal();
  void OnObjectSignaled(int descriptor) override;
  // Lists the adapters and stores the connection type. True when those in use have changed.
  bool RecomputeCurrentConnectionType();
  void NotifyObservers();
  void StartPollTimer();
  void NotifyParentOfConnectionTypeChange();

  base::win::ScopedHandle socket_;
  base::win::ObjectWatcher socket_watcher_;
  base::OneShotTimer retry_timer_;
  int sequential_failures_ = 0;
  Adapters adapters_in_use_;

  base::OneShotTimer poll_timer_;
  bool last_announced_offline_ = false;
  int offline_polls_ = 0;

  const std::unique_ptr<DnsConfigServiceThread> dns_config_thread_;
  base::WeakPtrFactory<NetworkChangeNotifierLinux> weak_factory_{this};
};

class KivNetworkChangeNotifierFactory : public NetworkChangeNotifierFactory {
 public:
  std::unique_ptr<NetworkChangeNotifier> CreateInstance() override;
};

}  // namespace net
