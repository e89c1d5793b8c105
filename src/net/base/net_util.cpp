/*
 * Runs the network watch on its own thread, and answers questions about adapters, host names and
 * being online. Events go from the notifier to the two observers, which log them and run the
 * callback tables. KivNetUtil's mutex guards only the start and end of the watch; the adapter and
 * host queries are static and use none of its state.
 */
#include "net/base/net_util.h"

#include "base/no_destructor.h"
#include "extension/log/log.h"
#include "extension/thread/framework_thread.h"
#include "net/base/adapter_choice.h"
#include "net/base/network_change_notifier_linux.h"
#include "net/socket/tcp_transport.h"
#include "net/socket/transport_thread.h"

namespace net {
namespace {

using Notifier = NetworkChangeNotifier;

// The callbacks run inside this call, so a slow one delays the events behind it.
class KivNetworkChangeObserver : public Notifier::NetworkChangeObserver {
  void OnNetworkChanged(Notifier::ConnectionType type) override {
    KLOG_PRO("[net] Network changed offline:{0} connection type:{1}", Notifier::IsOffline(),
             Notifier::ConnectionTypeToString(type));
    RunNetworkChangedCallbacks(type);
  }
};

// The type is only logged, since these callbacks take no argument.
class KivConnectionTypeObserver : public Notifier::ConnectionTypeObserver {
  void OnConnectionTypeChanged(Notifier::ConnectionType type) override {
    KLOG_PRO("[net] connection type changed offline:{0} connection type:{1}", Notifier::IsOffline(),
             Notifier::ConnectionTypeToString(type));
    RunConnectionTypeChangedCallbacks();
  }
};

std::vector<platform::NetworkAdapter> ListAdapters() {
  // A failed listing looks the same to the callers as a machine without adapters.
  return platform::ListNetworkAdapters().value_or(std::vector<platform::NetworkAdapter>());
}

}  // namespace

// The thread, and what lives on it, for as long as the object exists.
class KivNetUtil::Watch {
 public:
  Watch() {
    static base::NoDestructor<KivNetworkChangeNotifierFactory> factory;
    // The registration outlasts this object, hence a static factory that is not destroyed. A
    // factory set earlier is kept.
    if (!Notifier::GetFactory()) Notifier::SetFactory(factory.get());
    thread_.SetInitCallback([this] {
      notifier_ = Notifier::Create();
      Notifier::AddNetworkChangeObserver(&network_change_observer_);
      Notifier::AddConnectionTypeObserver(&connection_type_observer_);
    });
    // The observers come off while the notifier still exists, and the notifier ends on the thread
    // that created it.
    thread_.SetCleanupCallback([this] {
      Notifier::RemoveNetworkChangeObserver(&network_change_observer_);
      Notifier::RemoveConnectionTypeObserver(&connection_type_observer_);
      notifier_.reset();
    });
    // An IO loop waits for the netlink socket itself. Once it runs, IsOnline tells the truth.
    thread_.StartWithOptions({base::MessageLoop::TYPE_IO, 0});
    // Without this wait the constructor could return before the notifier exists.
    thread_.WaitUntilThreadStarted();
  }

 private:
  KivNetworkChangeObserver network_change_observer_;
  KivConnectionTypeObserver connection_type_observer_;
  std::unique_ptr<Notifier> notifier_;
  kbase::FrameworkThread thread_{"NetworkChangeObserver"};  // Last, and so stopped first.
};

KivNetUtil::KivNetUtil() = default;

// Defined here because deleting the Watch needs its complete type, which the header lacks.
KivNetUtil::~KivNetUtil() = default;

void KivNetUtil::StartNetworkChangeObserver() {
  // Held until the watch is up, so a second caller does not return before that.
  std::lock_guard lock(mutex_);
  if (started_) return;
  watch_ = std::make_unique<Watch>();
  started_ = true;
}

void KivNetUtil::StopNetworkChangeObserver() {
  std::unique_lock lock(mutex_);
  // The lock is released before `ending` destroys the watch at the end of the scope, so a callback
  // still running on its thread can take the mutex without deadlock. started_ stays true, which is
  // why a later start does nothing.
  const std::unique_ptr<Watch> ending = std::move(watch_);
  lock.unlock();
}

bool KivNetUtil::GetMacAddress(std::string& address) {
  const std::optional<std::string> chosen = ChooseMacAddress(ListAdapters());
  address = chosen.value_or("unknowuser00");
  return chosen.has_value();
}

Notifier::ConnectionType KivNetUtil::GetAdapterAddresses() {
  return ChooseConnectionType(ListAdapters());
}

int KivNetUtil::GetHostAddresses(const std::string& host, std::list<HostAddress>& addresses,
                                 uint32_t flags, AddressFamily family) {
  AddressList list;
  int system_error = 0;
  // The result can be dropped because system_error is non-zero after a failure.
  ResolveHostAddressList(host, family, flags, &list, &system_error);
  addresses = ToHostAddresses(list);
  return system_error;
}

int KivNetUtil::GetHostAddress(const std::string& host, std::string& address, uint32_t flags,
                               AddressFamily family) {
  std::list<HostAddress> addresses;
  const int result = GetHostAddresses(host, addresses, flags, family);
  // Emptied when nothing was found, so that no earlier value remains.
  address = addresses.empty() ? "" : addresses.front().address;
  return result;
}

bool IsOnline() {
  // A value set for testing wins over the notifier's state.
  return NetworkChangeNotifierLinux::GetOnlineForTesting().value_or(!Notifier::IsOffline());
}

int StartupSocketLibrary() { return TransportThread::Retain() ? 0 : -1; }

void CleanupSocketLibrary() {
  // Cleared while the thread is still held, so the hook does not stay set after the clean-up.
  TcpTransport::SetMessageHook(nullptr);
  TransportThread::Release();
}

void SetOnlineForTesting(std::optional<bool> online) {
  NetworkChangeNotifierLinux::SetOnlineForTesting(online);
}

void SpeedUpNetworkChangesForTesting(int factor) {
  NetworkChangeNotifierLinux::SpeedUpForTesting(factor);
}

}  // namespace net
