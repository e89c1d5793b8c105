/*
 * Keeps the process's network state and observer lists behind the static functions, and passes
 * changes on to the observers. The constructor publishes a shared State; a static call takes its
 * own reference to it through State::Current, so the notifier may be destroyed on its own thread
 * meanwhile. A subclass stores the connection type and then calls the Notify functions, while
 * SetDnsConfig does both steps itself. Network changes are announced by the callback that the
 * constructor gives to the calculator.
 */
#include "net/base/network_change_notifier.h"

#include <atomic>
#include <iterator>
#include <limits>
#include <mutex>

#include "base/logging.h"
#include "base/no_destructor.h"
#include "base/observer_list_threadsafe.h"
#include "net/base/network_change_calculator.h"
#include "net/base/network_change_notifier_linux.h"
#include "net/dns/dns_config.h"

namespace net {
namespace {

std::atomic<NetworkChangeNotifierFactory*> g_network_change_notifier_factory{nullptr};

}  // namespace

struct NetworkChangeNotifier::State {
  struct Published {
    std::mutex mutex;
    std::shared_ptr<State> state;
  };

  static Published& GetPublished() {
    // Never destroyed, so a thread that still runs while the process exits can lock the mutex.
    static base::NoDestructor<Published> published;
    return *published;
  }

  // That of the process's notifier, or null.
  static std::shared_ptr<State> Current() {
    // The copy made under the lock keeps the State alive for the caller, even if the destructor
    // clears the published pointer right after.
    std::lock_guard lock(GetPublished().mutex);
    return GetPublished().state;
  }

  // Atomic, as the notifier's thread writes it while GetConnectionType may read it on another.
  std::atomic<ConnectionType> connection_type;
  base::ObserverListThreadSafe<IPAddressObserver> ip_address_observers;
  base::ObserverListThreadSafe<ConnectionTypeObserver> connection_type_observers;
  base::ObserverListThreadSafe<NetworkChangeObserver> network_change_observers;
  base::ObserverListThreadSafe<DNSObserver> dns_observers;
  base::ObserverListThreadSafe<MaxBandwidthObserver> max_bandwidth_observers;
  std::mutex dns_config_mutex;
  DnsConfig dns_config;
};

NetworkChangeNotifier::NetworkChangeNotifier(const CalculatorDelays& delays, ConnectionType type)
    : state_(std::make_shared<State>()) {
  state_->connection_type = type;
  {
    // The type is stored before this, so no other thread finds a State without one. The calculator
    // is built after it, so static calls made during its construction reach this State.
    std::lock_guard lock(State::GetPublished().mutex);
    State::GetPublished().state = state_;
  }
  calculator_ = std::make_unique<NetworkChangeCalculator>(delays, [this](ConnectionType changed) {
    state_->network_change_observers.Notify(FROM_HERE, &NetworkChangeObserver::OnNetworkChanged,
                                            changed);
  });
}

NetworkChangeNotifier::~NetworkChangeNotifier() {
  // The callback reaches state_ through a bare this, so the calculator goes first, while the State
  // is whole and still published.
  calculator_.reset();
  State::Published& published = State::GetPublished();
  std::lock_guard lock(published.mutex);
  // If another notifier has published its State since, that one stays in place.
  if (published.state == state_) published.state.reset();
}

void NetworkChangeNotifier::SetFactory(NetworkChangeNotifierFactory* factory) {
  // A second registration ends the process. A null factory counts as none, so Create then takes
  // the default.
  CHECK(!g_network_change_notifier_factory);
  g_network_change_notifier_factory = factory;
}

NetworkChangeNotifierFactory* NetworkChangeNotifier::GetFactory() {
  return g_network_change_notifier_factory;
}

std::unique_ptr<NetworkChangeNotifier> NetworkChangeNotifier::Create() {
  if (NetworkChangeNotifierFactory* const factory = GetFactory()) return factory->CreateInstance();
  return KivNetworkChangeNotifierFactory().CreateInstance();
}

NetworkChangeNotifier::ConnectionType NetworkChangeNotifier::GetConnectionType() {
  const auto state = State::Current();
  // With no notifier the answer is CONNECTION_UNKNOWN, which IsOffline takes as online.
  return state ? state->connection_type.load() : CONNECTION_UNKNOWN;
}

bool NetworkChangeNotifier::IsOffline() { return GetConnectionType() == CONNECTION_NONE; }

const char* NetworkChangeNotifier::ConnectionTypeToString(ConnectionType type) {
  static constexpr const char* kNames[] = {
      "CONNECTION_UNKNOWN", "CONNECTION_ETHERNET", "CONNECTION_WIFI", "CONNECTION_2G",
      "CONNECTION_3G",      "CONNECTION_4G",       "CONNECTION_NONE", "CONNECTION_BLUETOOTH"};
  // The names stand in the order of the enum's values, so CONNECTION_NONE, which is 6, finds the
  // seventh. The type is unsigned, so one comparison covers every bad value: 8 is not below the 8
  // names and gives CONNECTION_INVALID.
  return type < std::size(kNames) ? kNames[type] : "CONNECTION_INVALID";
}

void NetworkChangeNotifier::SetDnsConfig(const DnsConfig& config) {
  const auto state = State::Current();
  if (!state) return;
  std::lock_guard lock(state->dns_config_mutex);
  // Stored before the notice goes out. OnDNSChanged carries no configuration, so an observer calls
  // GetDnsConfig and gets this one or a later one.
  state->dns_config = config;
  state->dns_observers.Notify(FROM_HERE, &DNSObserver::OnDNSChanged);
}

DnsConfig NetworkChangeNotifier::GetDnsConfig() {
  const auto state = State::Current();
  if (!state) return {};
  std::lock_guard lock(state->dns_config_mutex);
  return state->dns_config;
}

// An observer added while there is no notifier is dropped, not kept for a later one. Each notifier
// starts with empty lists, so observers have to be added again when it is replaced.
void NetworkChangeNotifier::AddIPAddressObserver(IPAddressObserver* observer) {
  if (const auto state = State::Current()) state->ip_address_observers.AddObserver(observer);
}

void NetworkChangeNotifier::RemoveIPAddressObserver(IPAddressObserver* observer) {
  if (const auto state = State::Current()) state->ip_address_observers.RemoveObserver(observer);
}

void NetworkChangeNotifier::AddConnectionTypeObserver(ConnectionTypeObserver* observer) {
  if (const auto state = State::Current()) state->connection_type_observers.AddObserver(observer);
}

void NetworkChangeNotifier::RemoveConnectionTypeObserver(ConnectionTypeObserver* observer) {
  if (const auto state = State::Current())
    state->connection_type_observers.RemoveObserver(observer);
}

void NetworkChangeNotifier::AddNetworkChangeObserver(NetworkChangeObserver* observer) {
  if (const auto state = State::Current()) state->network_change_observers.AddObserver(observer);
}

void NetworkChangeNotifier::RemoveNetworkChangeObserver(NetworkChangeObserver* observer) {
  if (const auto state = State::Current()) state->network_change_observers.RemoveObserver(observer);
}

void NetworkChangeNotifier::AddDNSObserver(DNSObserver* observer) {
  if (const auto state = State::Current()) state->dns_observers.AddObserver(observer);
}

void NetworkChangeNotifier::RemoveDNSObserver(DNSObserver* observer) {
  if (const auto state = State::Current()) state->dns_observers.RemoveObserver(observer);
}

void NetworkChangeNotifier::AddMaxBandwidthObserver(MaxBandwidthObserver* observer) {
  if (const auto state = State::Current()) state->max_bandwidth_observers.AddObserver(observer);
}

void NetworkChangeNotifier::RemoveMaxBandwidthObserver(MaxBandwidthObserver* observer) {
  if (const auto state = State::Current()) state->max_bandwidth_observers.RemoveObserver(observer);
}

void NetworkChangeNotifier::NotifyObserversOfIPAddressChange() {
  if (const auto state = State::Current()) {
    state->ip_address_observers.Notify(FROM_HERE, &IPAddressObserver::OnIPAddressChanged);
  }
}

void NetworkChangeNotifier::NotifyObserversOfConnectionTypeChange() {
  if (const auto state = State::Current()) {
    state->connection_type_observers.Notify(
        FROM_HERE, &ConnectionTypeObserver::OnConnectionTypeChanged, state->connection_type.load());
  }
}

void NetworkChangeNotifier::NotifyObserversOfMaxBandwidthChange(double bandwidth,
                                                                ConnectionType type) {
  if (const auto state = State::Current()) {
    state->max_bandwidth_observers.Notify(FROM_HERE, &MaxBandwidthObserver::OnMaxBandwidthChanged,
                                          bandwidth, type);
  }
}

NetworkChangeNotifier::ConnectionType NetworkChangeNotifier::GetCurrentConnectionType() const {
  return state_->connection_type;
}

// Only stores the type; telling the observers is a separate step for the caller.
void NetworkChangeNotifier::SetCurrentConnectionType(ConnectionType type) {
  state_->connection_type = type;
}

// Derives the bandwidth from the type just read, so the two agree: CONNECTION_NONE gives 0.0 and
// any other type infinity.
void NetworkChangeNotifier::GetCurrentMaxBandwidthAndConnectionType(double* bandwidth,
                                                                    ConnectionType* type) const {
  *type = GetCurrentConnectionType();
  *bandwidth = *type == CONNECTION_NONE ? 0.0 : std::numeric_limits<double>::infinity();
}

}  // namespace net
