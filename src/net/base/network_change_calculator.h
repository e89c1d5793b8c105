#pragma once

#include <functional>

#include "base/timer/timer.h"
#include "net/base/network_change_notifier.h"

namespace net {

struct NetworkChangeNotifier::CalculatorDelays {
  base::TimeDelta ip_address_offline;
  base::TimeDelta ip_address_online;
  base::TimeDelta connection_type_offline;
  base::TimeDelta connection_type_online;
};

// Turns a burst of address and connection type changes into one network change, announced when the
// burst has been quiet for a while. Lives on the notifier's thread.
class NetworkChangeNotifier::NetworkChangeCalculator : public ConnectionTypeObserver,
                                                       public IPAddressObserver {
 public:
  using Announce = std::function<void(ConnectionType)>;

  NetworkChangeCalculator(const CalculatorDelays& delays, Announce announce);
  ~NetworkChangeCalculator() override;

  void OnIPAddressChanged() override;
  void OnConnectionTypeChanged(ConnectionType type) override;

 private:
  void RestartTimer(base::TimeDelta offline_delay, base::TimeDelta online_delay);
  void OnQuiet();

  const CalculatorDelays delays_;
  const Announce announce_;
  bool have_announced_ = false;
  ConnectionType last_announced_ = CONNECTION_NONE;
  ConnectionType pending_ = CONNECTION_NONE;
  base::OneShotTimer timer_;
};

}  // namespace net
