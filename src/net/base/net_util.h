#pragma once

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "extension/memory/singleton.h"
#include "net/base/host_resolver.h"
#include "net/base/ip_stack.h"
#include "net/base/network_change_notifier.h"

namespace net {

// Facts about the machine's network, and the owner of the "NetworkChangeObserver" thread.
class KivNetUtil : public kbase::Singleton<KivNetUtil> {
 public:
  KivNetUtil();
  ~KivNetUtil() override;

  // Starts the network watch. Only the first call on this object does anything.
  void StartNetworkChangeObserver();

  // Ends the watch and its threads. To watch again, release the singleton and start the next one.
  void StopNetworkChangeObserver();

  // The first hardware address, as "0a-1b-2c-3d-4e-5f", preferring wired adapters. Without one,
  // writes "unknowuser00" and returns false.
  static bool GetMacAddress(std::string& address);

  // The kind of the first real adapter that is up: CONNECTION_ETHERNET, CONNECTION_WIFI or
  // CONNECTION_UNKNOWN; CONNECTION_NONE when there is no such adapter.
  static NetworkChangeNotifier::ConnectionType GetAdapterAddresses();

  // Blocking look-ups (see host_resolver.h). They return 0, or getaddrinfo's error and nothing.
  static int GetHostAddresses(const std::string& host, std::list<HostAddress>& addresses,
                              uint32_t flags = 0,
                              AddressFamily family = AddressFamily::kUnspecified);
  static int GetHostAddress(const std::string& host, std::string& address, uint32_t flags = 0,
                            AddressFamily family = AddressFamily::kUnspecified);

 private:
  class Watch;

  std::mutex mutex_;
  bool started_ = false;
  std::unique_ptr<Watch> watch_;
};

// False only while the network watch runs and finds no network. Any thread.
bool IsOnline();

// The callbacks run on the "NetworkChangeObserver" thread, in the order added, with their table's
// lock held: once Remove has returned, the callback is not running and will not run. So they
// should only post. A change to online arrives as CONNECTION_NONE followed by the new type.
// Ids start at 1; removing an unknown id does nothing. Any thread.
using NetworkChangedCallback = std::function<void(NetworkChangeNotifier::ConnectionType)>;
int32_t AddNetworkChangedCallback(NetworkChangedCallback callback);
void RemoveNetworkChangedCallback(int32_t id);
void RunNetworkChangedCallbacks(NetworkChangeNotifier::ConnectionType type);

using ConnectionTypeChangedCallback = std::function<void()>;
int32_t AddConnectionTypeChangedCallback(ConnectionTypeChangedCallback callback);
void RemoveConnectionTypeChangedCallback(int32_t id);
void RunConnectionTypeChangedCallbacks();

// Starts the thread that serves all client sockets, and keeps it until CleanupSocketLibrary.
// Returns 0, or -1 on failure. Sockets work without it; the thread then lives as long as they do.
int StartupSocketLibrary();
void CleanupSocketLibrary();

// Makes the machine seem online or offline; nullopt restores the truth. IsOnline follows at once,
// and a running watch announces the change as it would a real one.
void SetOnlineForTesting(std::optional<bool> online);

// Divides the delays with which changes are announced (1.5 s and more) for watches started later.
void SpeedUpNetworkChangesForTesting(int factor);

}  // namespace net
