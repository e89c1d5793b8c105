#pragma once

#include <cstdint>
#include <memory>

namespace net {

struct DnsConfig;
class NetworkChangeNotifierFactory;

// Tells observers that the machine's addresses, connection type or DNS configuration changed.
// A process has at most one; it lives on a thread with a message loop. The static functions may
// be called on any thread and do nothing while there is no notifier.
//
// Most code wants AddNetworkChangedCallback and IsOnline of net_util.h instead.
class NetworkChangeNotifier {
 public:
  enum ConnectionType : uint32_t {
    CONNECTION_UNKNOWN = 0,  // Online, as far as anyone knows.
    CONNECTION_ETHERNET = 1,
    CONNECTION_WIFI = 2,
    CONNECTION_2G = 3,
    CONNECTION_3G = 4,
    CONNECTION_4G = 5,
    CONNECTION_NONE = 6,  // Offline.
    CONNECTION_BLUETOOTH = 7,
  };

  // An observer is called on the thread that added it, which must run a message loop, and is
  // removed on that thread.

  class IPAddressObserver {
   public:
    virtual void OnIPAddressChanged() = 0;
    virtual ~IPAddressObserver() = default;
  };

  class ConnectionTypeObserver {
   public:
    virtual void OnConnectionTypeChanged(ConnectionType type) = 0;
    virtual ~ConnectionTypeObserver() = default;
  };

  // Hears once of a whole burst of changes. Any type other than CONNECTION_NONE is preceded by
  // CONNECTION_NONE, as connections made before the change may be dead.
  class NetworkChangeObserver {
   public:
    virtual void OnNetworkChanged(ConnectionType type) = 0;
    virtual ~NetworkChangeObserver() = default;
  };

  class DNSObserver {
   public:
    virtual void OnDNSChanged() = 0;
    virtual ~DNSObserver() = default;
  };

  class MaxBandwidthObserver {
   public:
    virtual void OnMaxBandwidthChanged(double bandwidth, ConnectionType type) = 0;
    virtual ~MaxBandwidthObserver() = default;
  };

  virtual ~NetworkChangeNotifier();
  NetworkChangeNotifier(const NetworkChangeNotifier&) = delete;
  NetworkChangeNotifier& operator=(const NetworkChangeNotifier&) = delete;

  // Registers the factory that Create uses, once in a process. It is never released.
  static void SetFactory(NetworkChangeNotifierFactory* factory);
  static NetworkChangeNotifierFactory* GetFactory();

  // Makes the process's notifier, already watching, on the calling thread.
  static std::unique_ptr<NetworkChangeNotifier> Create();

  static ConnectionType GetConnectionType();
  static bool IsOffline();
  static const char* ConnectionTypeToString(ConnectionType type);

  static void SetDnsConfig(const DnsConfig& config);
  static DnsConfig GetDnsConfig();

  static void AddIPAddressObserver(IPAddressObserver* observer);
  static void RemoveIPAddressObserver(IPAddressObserver* observer);
  static void AddConnectionTypeObserver(ConnectionTypeObserver* observer);
  static void RemoveConnectionTypeObserver(ConnectionTypeObserver* observer);
  static void AddNetworkChangeObserver(NetworkChangeObserver* observer);
  static void RemoveNetworkChangeObserver(NetworkChangeObserver* observer);
  static void AddDNSObserver(DNSObserver* observer);
  static void RemoveDNSObserver(DNSObserver* observer);
  static void AddMaxBandwidthObserver(MaxBandwidthObserver* observer);
  static void RemoveMaxBandwidthObserver(MaxBandwidthObserver* observer);

  static void NotifyObserversOfIPAddressChange();
  static void NotifyObserversOfConnectionTypeChange();
  static void NotifyObserversOfMaxBandwidthChange(double bandwidth, ConnectionType type);

  ConnectionType GetCurrentConnectionType() const;
  void GetCurrentMaxBandwidthAndConnectionType(double* bandwidth, ConnectionType* type) const;

 protected:
  // How long things must stay quiet before a network change is announced, by what changed last
  // and by whether the last announcement said offline or online.
  struct CalculatorDelays;

  NetworkChangeNotifier(const CalculatorDelays& delays, ConnectionType type);

  void SetCurrentConnectionType(ConnectionType type);

 private:
  struct State;
  class NetworkChangeCalculator;

  // What other threads reach is shared with them, so they never see a half-destroyed notifier.
  const std::shared_ptr<State> state_;
  std::unique_ptr<NetworkChangeCalculator> calculator_;
};

class NetworkChangeNotifierFactory {
 public:
  virtual ~NetworkChangeNotifierFactory() = default;
  virtual std::unique_ptr<NetworkChangeNotifier> CreateInstance() = 0;
};

}  // namespace net
