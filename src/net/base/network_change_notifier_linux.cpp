/*
 * Turns kernel messages about adapters into a connection type and notices to observers. A signal
 * on the socket reaches OnObjectSignaled, which sets the watch again, lists the adapters and, if
 * those in use have changed, calls NotifyObservers. That tells of the address change at once, but
 * of the connection type only after a poll, or several while the machine stays offline. A timer
 * retries a watch that cannot be set, and a separate thread passes the DNS configuration to
 * SetDnsConfig.
 */
#include "net/base/network_change_notifier_linux.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <mutex>
#include <utility>

#include "base/bind.h"
#include "base/logging.h"
#include "base/metrics/histogram_macros.h"
#include "base/no_destructor.h"
#include "base/threading/thread.h"
#include "net/base/network_change_calculator.h"
#include "net/dns/dns_config_service.h"

namespace net {
namespace {

using platform::NetworkAdapter;

constexpr int kRetryDelayMs = 500;
constexpr int kPollIntervalMs = 1000;
constexpr int kLongQuietMs = 1500;
constexpr int kShortQuietMs = 500;
// An adapter that gets an address may take a while to become usable.
constexpr int kMaxOfflinePolls = 20;
constexpr int kMaxRecordedFailures = 2000;

struct TestControls {
  static TestControls& Instance() {
    static base::NoDestructor<TestControls> instance;
    return *instance;
  }

  std::atomic<int> speed{1};
  std::mutex mutex;
  std::optional<bool> online;
  base::Closure simulate_change;  // Set while a notifier exists.
};

void SetChangeSimulator(base::Closure simulate_change) {
  std::lock_guard lock(TestControls::Instance().mutex);
  TestControls::Instance().simulate_change = std::move(simulate_change);
}

base::TimeDelta Delay(int milliseconds) {
  // The speed is at least 1, so this never divides by zero; at 10, a wait of 1500 ms becomes 150.
  // A new speed leaves running timers and the calculator's delays as they were.
  return base::TimeDelta::FromMilliseconds(milliseconds) / TestControls::Instance().speed;
}

void RecordFailures(int count) {
  HISTOGRAM_COUNTS("Net.NotifyAddrChangeFailures", count, 1, 10000, 50);
}

bool IsLoopback(const NetworkAdapter& adapter) {
  return adapter.kind == NetworkAdapter::Kind::kLoopback;
}

}  // namespace

class NetworkChangeNotifierLinux::DnsConfigServiceThread : public base::Thread {
 public:
  DnsConfigServiceThread() : Thread("DnsConfigService") {}
  // Stop has to be called here, not left to the base class, because CleanUp and service_ belong to
  // this class and must still exist when the thread winds up.
  ~DnsConfigServiceThread() override { Stop(); }

 private:
  void Init() override {
    service_ = DnsConfigService::CreateSystemService();
    service_->WatchConfig(&NetworkChangeNotifier::SetDnsConfig);
  }

  void CleanUp() override { service_.reset(); }

  std::unique_ptr<DnsConfigService> service_;
};

NetworkChangeNotifierLinux::NetworkChangeNotifierLinux()
    : NetworkChangeNotifier(MakeCalculatorDelays(), CONNECTION_UNKNOWN),
      // Opened before the first listing, so that no change falls between the two.
      socket_(platform::OpenAdapterChangeSocket()),
      dns_config_thread_(std::make_unique<DnsConfigServiceThread>()) {
  // Tests may call this from another thread, so it only posts a task to the notifier's own. The
  // weak pointer makes a task that arrives after the destructor do nothing.
  SetChangeSimulator(
      [runner = base::ThreadTaskRunnerHandle::Get(),
       notify = base::Bind(&NetworkChangeNotifierLinux::NotifyObservers,
                           weak_factory_.GetWeakPtr())] { runner->PostTask(notify); });
  RecomputeCurrentConnectionType();
  // The starting state counts as announced, so a machine that starts offline gets the repeated
  // polls from its first change on.
  last_announced_offline_ = GetCurrentConnectionType() == CONNECTION_NONE;
}

NetworkChangeNotifierLinux::~NetworkChangeNotifierLinux() { SetChangeSimulator(nullptr); }

NetworkChangeNotifier::CalculatorDelays NetworkChangeNotifierLinux::MakeCalculatorDelays() {
  return {.ip_address_offline = Delay(kLongQuietMs),
          .ip_address_online = Delay(kLongQuietMs),
          .connection_type_offline = Delay(kLongQuietMs),
          .connection_type_online = Delay(kShortQuietMs)};
}

void NetworkChangeNotifierLinux::WatchForAddressChange() {
  if (!WatchForAddressChangeInternal()) {
    // Nothing would tell us of the network's return, so we must not claim that it has gone.
    if (!GetOnlineForTesting()) SetCurrentConnectionType(CONNECTION_UNKNOWN);
    // The count is recorded once on reaching 2000, which at 500 ms a try takes over 16 minutes,
    // and then stands still until a success, which does not record it again. A shorter run, say of
    // 3, is recorded on success.
    if (sequential_failures_ < kMaxRecordedFailures &&
        ++sequential_failures_ == kMaxRecordedFailures) {
      RecordFailures(sequential_failures_);
    }
    retry_timer_.Start(Delay(kRetryDelayMs), [this] { WatchForAddressChange(); });
    return;
  }
  if (sequential_failures_ > 0) NotifyObservers();  // Changes may have been missed.
  if (sequential_failures_ < kMaxRecordedFailures) RecordFailures(sequential_failures_);
  sequential_failures_ = 0;
}

bool NetworkChangeNotifierLinux::WatchForAddressChangeInternal() {
  if (!dns_config_thread_->IsRunning()) {
    dns_config_thread_->StartWithOptions({base::MessageLoop::TYPE_IO, 0});
  }
  if (!socket_.IsValid()) socket_.Set(platform::OpenAdapterChangeSocket());
  // The watch is good for one signal, so OnObjectSignaled sets it anew. On failure the socket is
  // closed, and the next try opens a fresh one.
  if (socket_.IsValid() && socket_watcher_.StartWatchingOnce(socket_.Get(), this)) return true;
  socket_.Close();
  return false;
}

void NetworkChangeNotifierLinux::OnObjectSignaled(int descriptor) {
  if (!platform::DrainAdapterChangeSocket(descriptor)) socket_.Close();
  // Watching resumes before the adapters are listed, so a change made during the listing raises a
  // new signal.
  WatchForAddressChange();
  // The kernel also speaks up for renewed leases and wireless scans, which would make every room
  // log in again for nothing.
  if (RecomputeCurrentConnectionType()) NotifyObservers();
}

bool NetworkChangeNotifierLinux::RecomputeCurrentConnectionType() {
  Adapters adapters = socket_.IsValid() ? platform::ListNetworkAdapters() : std::nullopt;
  if (adapters) {
    std::erase_if(*adapters, [](const auto& one) { return !one.is_up || one.addresses.empty(); });
  } else if (socket_.IsValid()) {
    LOG(ERROR) << "getifaddrs failed with: " << errno;
  }
  // A list that cannot be had counts as online, but an empty one as offline, since all_of holds
  // for no elements.
  const bool online = !adapters || !std::ranges::all_of(*adapters, IsLoopback);
  SetCurrentConnectionType(GetOnlineForTesting().value_or(online) ? CONNECTION_UNKNOWN
                                                                  : CONNECTION_NONE);
  // After the swap, adapters holds the previous list. Going from loopback and one other adapter to
  // loopback alone gives true; two failed listings in a row give false.
  adapters_in_use_.swap(adapters);
  return adapters_in_use_ != adapters;
}

void NetworkChangeNotifierLinux::NotifyObservers() {
  RecomputeCurrentConnectionType();
  NotifyObserversOfIPAddressChange();
  // A further change starts the count and the one-second wait afresh, so the type is announced
  // once things settle.
  offline_polls_ = 0;
  StartPollTimer();
}

void NetworkChangeNotifierLinux::StartPollTimer() {
  poll_timer_.Start(Delay(kPollIntervalMs), [this] { NotifyParentOfConnectionTypeChange(); });
}

void NetworkChangeNotifierLinux::NotifyParentOfConnectionTypeChange() {
  // A change that this poll is the first to see would look like none when its message is read.
  if (RecomputeCurrentConnectionType()) NotifyObserversOfIPAddressChange();
  const bool offline = GetCurrentConnectionType() == CONNECTION_NONE;
  // After an offline announcement, polls 1 to 20 find the old count below 20 and wait again if
  // still offline; the 21st announces offline once more. A machine last announced online does not
  // wait, so its loss is told at the first poll.
  const bool may_poll_again = offline_polls_++ < kMaxOfflinePolls;
  if (last_announced_offline_ && offline && may_poll_again) return StartPollTimer();
  if (last_announced_offline_) HISTOGRAM_COUNTS("NCN.OfflinePolls", offline_polls_, 1, 50, 50);
  last_announced_offline_ = offline;
  NotifyObserversOfConnectionTypeChange();

  double bandwidth = 0.0;
  ConnectionType type = CONNECTION_NONE;
  GetCurrentMaxBandwidthAndConnectionType(&bandwidth, &type);
  NotifyObserversOfMaxBandwidthChange(bandwidth, type);
}

void NetworkChangeNotifierLinux::SetOnlineForTesting(std::optional<bool> online) {
  TestControls& controls = TestControls::Instance();
  std::lock_guard lock(controls.mutex);
  if (std::exchange(controls.online, online) == online) return;
  // Called with the mutex held, so the notifier's destructor cannot drop the closure midway. That
  // works because the closure only posts: NotifyObservers itself comes to take the same mutex in
  // GetOnlineForTesting.
  if (controls.simulate_change) controls.simulate_change();
}

std::optional<bool> NetworkChangeNotifierLinux::GetOnlineForTesting() {
  std::lock_guard lock(TestControls::Instance().mutex);
  return TestControls::Instance().online;
}

void NetworkChangeNotifierLinux::SpeedUpForTesting(int factor) {
  TestControls::Instance().speed = std::max(factor, 1);
}

std::unique_ptr<NetworkChangeNotifier> KivNetworkChangeNotifierFactory::CreateInstance() {
  auto notifier = std::make_unique<NetworkChangeNotifierLinux>();
  // A failure is not reported here; the notifier is returned all the same and retries on its
  // timer.
  notifier->WatchForAddressChange();
  return notifier;
}

}  // namespace net
