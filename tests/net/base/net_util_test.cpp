#include "net/base/net_util.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "extension/deployment.h"
#include "extension/encrypt/sha1_sum.h"
#include "net/base/adapter_choice.h"
#include "tests/support/wait.h"

namespace net {
namespace {

using platform::NetworkAdapter;
using testing::ElementsAre;
using testing::FieldsAre;
using Literals = std::vector<std::string>;
using enum AddressFamily;

class HostLookUp : public testing::Test {
 protected:
  void SetUp() override {
    SetHostResolverForTesting([this](const std::string& host) {
      asked_.Push(host);
      return names_[host];
    });
  }
  void TearDown() override { SetHostResolverForTesting(nullptr); }

  std::map<std::string, Literals> names_ = {
      {"both.test", {"fe80::1", "192.0.2.1", "169.254.3.4", "::1"}},
      {"four.test", {"192.0.2.1"}},
      {"six.test", {"2001:db8::1"}}};
  kiv_test::Inbox<std::string> asked_;
  std::list<HostAddress> addresses_;
};

TEST_F(HostLookUp, ListsAddressesInTheResolversOrder) {
  ASSERT_EQ(KivNetUtil::GetHostAddresses("both.test", addresses_), 0);
  EXPECT_THAT(addresses_, ElementsAre(FieldsAre("fe80::1", kIPv6, false, true),
                                      FieldsAre("192.0.2.1", kIPv4, false, false),
                                      FieldsAre("169.254.3.4", kIPv4, false, true),
                                      FieldsAre("::1", kIPv6, true, false)));
  std::string first;
  EXPECT_EQ(KivNetUtil::GetHostAddress("both.test", first, 0, kIPv4), 0);
  EXPECT_EQ(first, "192.0.2.1");

  SetHostResolverForTesting(nullptr);
  ASSERT_EQ(KivNetUtil::GetHostAddresses("localhost", addresses_, kResolveCanonicalName, kIPv4), 0);
  EXPECT_THAT(addresses_.front(), FieldsAre("127.0.0.1", kIPv4, true, false));
}

TEST_F(HostLookUp, FailureIsNeverZeroAndInvalidNamesAreNotAskedAbout) {
  for (const char* host : {"", "link.kiv.invalid", "A.INVALID.", "invalid", "notinvalid"}) {
    addresses_.emplace_back();
    EXPECT_NE(KivNetUtil::GetHostAddresses(host, addresses_), 0) << host;
    EXPECT_TRUE(addresses_.empty());
  }
  EXPECT_THAT(asked_.Drain(), ElementsAre("notinvalid"));
  AddressList list;
  EXPECT_EQ(ResolveHostAddressList("four.test", kIPv6, 0, &list), kErrNameNotResolved);
}

TEST_F(HostLookUp, TellsWhichStacksAHostHas) {
  EXPECT_EQ(GetHostIPFamily("both.test"), kUnspecified);
  EXPECT_EQ(GetHostIPFamily("four.test"), kIPv4);
  EXPECT_EQ(GetHostIPFamily("six.test"), kIPv6);
  EXPECT_EQ(GetHostIPFamily("none.test"), kIPv4);
  kbase::SetDeploymentSettingsForTesting({.default_host = "six.test"});
  EXPECT_EQ(GetHostIPFamily(""), kIPv6);
}

TEST(AdapterChoice, PrefersRealAdapters) {
  using enum NetworkAdapter::Kind;
  using Notifier = NetworkChangeNotifier;
  const auto adapter = [](NetworkAdapter::Kind kind, uint8_t id) {
    return NetworkAdapter{.kind = kind,
                          .is_up = true,
                          .hardware_address = {0xAB, 0, 0, 0, 0, id},
                          .addresses = {std::vector<uint8_t>(IPAddress::kIPv6Size, id)}};
  };
  const NetworkAdapter loopback = adapter(kLoopback, 0), wifi = adapter(kWireless, 1);
  NetworkAdapter bridge = adapter(kEthernet, 2), unplugged = adapter(kEthernet, 3);
  NetworkAdapter emulated = adapter(kEthernet, 4);
  bridge.is_software = true;
  unplugged.is_up = false;
  emulated.description = "VMware adapter";

  EXPECT_EQ(ChooseConnectionType({loopback, bridge, unplugged, wifi}), Notifier::CONNECTION_WIFI);
  EXPECT_EQ(ChooseConnectionType({loopback, bridge}), Notifier::CONNECTION_ETHERNET);
  EXPECT_EQ(ChooseConnectionType({adapter(kOther, 5)}), Notifier::CONNECTION_UNKNOWN);
  EXPECT_EQ(ChooseConnectionType({loopback, emulated}), Notifier::CONNECTION_NONE);

  EXPECT_EQ(ChooseMacAddress({loopback, bridge, wifi, unplugged}), "ab-00-00-00-00-03");
  EXPECT_EQ(ChooseMacAddress({loopback, bridge, wifi}), "ab-00-00-00-00-01");
  EXPECT_EQ(ChooseMacAddress({loopback}), std::nullopt);
}

TEST(NetworkCallbacks, RunInTheOrderAddedUntilRemoved) {
  std::string calls;
  int32_t ids[3];
  ids[0] = AddNetworkChangedCallback([&](auto) { calls += 'a'; });
  ids[1] = AddNetworkChangedCallback([&](auto) {
    RemoveNetworkChangedCallback(ids[1]);
    calls += 'b';
  });
  ids[2] = AddNetworkChangedCallback([&](auto type) { calls += std::to_string(type); });
  RemoveNetworkChangedCallback(0);

  RunNetworkChangedCallbacks(NetworkChangeNotifier::CONNECTION_NONE);
  RunNetworkChangedCallbacks(NetworkChangeNotifier::CONNECTION_WIFI);
  for (const int32_t id : ids) RemoveNetworkChangedCallback(id);
  RunNetworkChangedCallbacks(NetworkChangeNotifier::CONNECTION_NONE);
  EXPECT_EQ(calls, "ab6a2");
}

TEST(SHA1Sum, WritesHexAndRefusesMissingData) {
  char text[base::kSHA1TextSize];
  ASSERT_EQ(base::SHA1Sum(nullptr, 0, text), 0);
  EXPECT_STREQ(text, "da39a3ee5e6b4b0d3255bfef95601890afd80709");
  EXPECT_EQ(base::SHA1Sum(nullptr, 1, text), 1);
}

}  // namespace
}  // namespace net
