/*
 * Restarts one timer at each address or type change, and announces the newest type when the timer
 * runs out. With a delay of 2 s, changes at 0 s and 1 s give one round of announcements at 3 s.
 * The object registers itself for both kinds of change and takes itself off again when destroyed.
 */
#include "net/base/network_change_calculator.h"

#include <utility>

namespace net {

NetworkChangeNotifier::NetworkChangeCalculator::NetworkChangeCalculator(
    const CalculatorDelays& delays, Announce announce)
    : delays_(delays), announce_(std::move(announce)) {
  AddConnectionTypeObserver(this);
  AddIPAddressObserver(this);
}

NetworkChangeNotifier::NetworkChangeCalculator::~NetworkChangeCalculator() {
  RemoveConnectionTypeObserver(this);
  RemoveIPAddressObserver(this);
}

void NetworkChangeNotifier::NetworkChangeCalculator::OnIPAddressChanged() {
  // pending_ is kept, so a new address under the same type is still announced.
  RestartTimer(delays_.ip_address_offline, delays_.ip_address_online);
}

void NetworkChangeNotifier::NetworkChangeCalculator::OnConnectionTypeChanged(ConnectionType type) {
  pending_ = type;
  RestartTimer(delays_.connection_type_offline, delays_.connection_type_online);
}

void NetworkChangeNotifier::NetworkChangeCalculator::RestartTimer(base::TimeDelta offline_delay,
                                                                  base::TimeDelta online_delay) {
  // The delay depends on what was last announced, not on the pending type.
  timer_.Start(last_announced_ == CONNECTION_NONE ? offline_delay : online_delay,
               [this] { OnQuiet(); });
}

void NetworkChangeNotifier::NetworkChangeCalculator::OnQuiet() {
  // have_announced_ lets a first offline result through, which would otherwise look like a repeat
  // of the initial value.
  if (have_announced_ && last_announced_ == CONNECTION_NONE && pending_ == CONNECTION_NONE) return;
  have_announced_ = true;
  last_announced_ = pending_;
  // Sent even when the type is the same as before, so listeners see the old network end first.
  if (pending_ != CONNECTION_NONE) announce_(CONNECTION_NONE);
  announce_(pending_);
}

}  // namespace net
