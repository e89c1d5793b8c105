#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>

#include "base/message_loop/message_loop.h"
#include "base/message_loop/run_loop.h"
#include "net/base/net_util.h"
#include "tests/support/private_network.h"
#include "tests/support/process.h"
#include "tests/support/wait.h"

namespace net {
namespace {

using kiv_test::RunIp;
using testing::ElementsAre;
using Notifier = NetworkChangeNotifier;

constexpr auto kOffline = Notifier::CONNECTION_NONE;
constexpr auto kOnline = Notifier::CONNECTION_UNKNOWN;

class NetworkChange : public testing::Test {
 protected:
  void SetUp() override { SpeedUpNetworkChangesForTesting(20); }

  void TearDown() override {
    at_exit_.reset();
    RemoveNetworkChangedCallback(network_id_);
    RemoveConnectionTypeChangedCallback(type_id_);
    SetOnlineForTesting(std::nullopt);
  }

  void Init() {
    at_exit_ = kbase::GetSharedAtExitManager();
    KivNetUtil::GetInstance()->StartNetworkChangeObserver();
  }

  void CleanUp() {
    KivNetUtil::GetInstance()->StopNetworkChangeObserver();
    at_exit_.reset();
  }

  // On a loaded machine the poll may come too late for the first announcement, which then still
  // says offline.
  void ExpectOnlineAnnounced() {
    EXPECT_EQ(changes_.Pop(), kOffline);
    while (changes_.Pop() != kOnline) {
    }
    EXPECT_TRUE(IsOnline());
  }

  // An adapter that is up, without even a link-local address.
  static void AddAdapter() {
    RunIp("link add name near address 02:00:00:00:ab:cd type veth peer name far");
    for (const std::string name : {"near", "far"}) {
      RunIp("link set " + name + " addrgenmode none");
      RunIp("link set " + name + " up");
    }
  }

  std::shared_ptr<base::AtExitManager> at_exit_;
  kiv_test::Inbox<Notifier::ConnectionType> changes_;
  kiv_test::Inbox<bool> type_changes_;
  const int32_t network_id_ = AddNetworkChangedCallback([this](auto type) { changes_.Push(type); });
  const int32_t type_id_ =
      AddConnectionTypeChangedCallback([this] { type_changes_.Push(IsOnline()); });
};

TEST_F(NetworkChange, AddressesComingAndGoingReachTheCallbacksAlsoAfterASecondInit) {
  if (!kiv_test::InPrivateNetwork()) return;
  AddAdapter();
  for (const std::string address : {"192.0.2.7/24 dev near", "2001:db8::7/64 dev near nodad"}) {
    SCOPED_TRACE(address);
    EXPECT_TRUE(IsOnline()) << "Without a watch nobody knows better";
    Init();
    EXPECT_FALSE(IsOnline());
    EXPECT_EQ(KivNetUtil::GetAdapterAddresses(), kOffline);

    RunIp("address add " + address);
    ExpectOnlineAnnounced();
    EXPECT_TRUE(type_changes_.Pop());
    EXPECT_EQ(KivNetUtil::GetAdapterAddresses(), Notifier::CONNECTION_ETHERNET);

    RunIp("address flush dev near");
    EXPECT_FALSE(type_changes_.Pop());
    EXPECT_EQ(changes_.Pop(), kOffline);
    EXPECT_FALSE(IsOnline());
    CleanUp();
    changes_.Drain();
  }
}

TEST_F(NetworkChange, RenewingAnAddressIsNoChange) {
  if (!kiv_test::InPrivateNetwork()) return;
  std::string mac;
  EXPECT_FALSE(KivNetUtil::GetMacAddress(mac));
  EXPECT_EQ(mac, "unknowuser00");
  AddAdapter();
  RunIp("address add 192.0.2.7/24 dev near");
  ASSERT_TRUE(kiv_test::WaitUntil([] { return KivNetUtil::GetAdapterAddresses() != kOffline; }));
  Init();

  RunIp("address change 192.0.2.7/24 dev near valid_lft 900 preferred_lft 900");
  EXPECT_THROW(type_changes_.Pop(std::chrono::milliseconds(300)), std::runtime_error);
  RunIp("address add 192.0.2.8/24 dev near");
  ExpectOnlineAnnounced();
}

TEST_F(NetworkChange, MachineCountsAsOnlineWhereNetlinkIsRefused) {
  if (!kiv_test::InPrivateNetwork()) return;
  sock_filter refuse_netlink[] = {BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
                                  BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_socket, 0, 3),
                                  BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args)),
                                  BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AF_NETLINK, 0, 1),
                                  BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EPERM),
                                  BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW)};
  const sock_fprog program{std::size(refuse_netlink), refuse_netlink};
  if (prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0) GTEST_SKIP() << "No seccomp here";

  Init();
  EXPECT_EQ(Notifier::GetConnectionType(), kOnline);
}

TEST_F(NetworkChange, OfflineIsAnnouncedOnceAndOnlineAfterAnOffline) {
  SetOnlineForTesting(false);
  Init();
  SetOnlineForTesting(true);
  ExpectOnlineAnnounced();
  SetOnlineForTesting(false);
  EXPECT_FALSE(IsOnline());
  EXPECT_EQ(changes_.Pop(), kOffline);
  SetOnlineForTesting(true);
  EXPECT_THAT(changes_.Take(2), ElementsAre(kOffline, kOnline));
}

TEST_F(NetworkChange, StopLeavesNothingBehindAndTheSameObjectDoesNotStartAgain) {
  const auto is_watching = [] {
    return std::ranges::any_of(kiv_test::ThreadNames(), [](const std::string& name) {
      return name.starts_with("NetworkChange") || name.starts_with("DnsConfig");
    });
  };
  const size_t descriptors = kiv_test::DescriptorCount();
  Init();
  EXPECT_TRUE(is_watching());
  KivNetUtil::GetInstance()->StopNetworkChangeObserver();
  KivNetUtil::GetInstance()->StartNetworkChangeObserver();
  EXPECT_TRUE(kiv_test::WaitUntil([&] { return !is_watching(); }));
  EXPECT_TRUE(kiv_test::WaitUntil([&] { return kiv_test::DescriptorCount() == descriptors; }));
}

TEST_F(NetworkChange, ObserversAreCalledOnTheirOwnThreadUnlessRemovedMeanwhile) {
  struct Observer : Notifier::MaxBandwidthObserver {
    void OnMaxBandwidthChanged(double bandwidth, Notifier::ConnectionType) override {
      seen.push_back(bandwidth);
      if (bandwidth == 2) Notifier::RemoveMaxBandwidthObserver(this);
    }
    std::vector<double> seen;
  } staying, leaving;
  base::MessageLoop loop;
  Init();
  for (Observer* observer : {&leaving, &staying, &staying}) {
    Notifier::AddMaxBandwidthObserver(observer);
  }
  std::thread([] {
    for (const double bandwidth : {1, 2, 3}) {
      Notifier::NotifyObserversOfMaxBandwidthChange(bandwidth, kOnline);
    }
  }).join();
  Notifier::RemoveMaxBandwidthObserver(&leaving);
  EXPECT_THAT(staying.seen, ElementsAre());

  base::RunLoop().RunUntilIdle();
  EXPECT_THAT(staying.seen, ElementsAre(1, 2));
  EXPECT_THAT(leaving.seen, ElementsAre());
}

}  // namespace
}  // namespace net
