/*
 * Checks how a link picks among the addresses of a host: IPv6 and IPv4 race, the first connection
 * wins, and the loser is cancelled, closed or left to finish. A fake resolver supplies the
 * addresses, listeners or dead ports on one shared port number decide how each attempt ends, and
 * the core's events and racing records show the outcome. Further tests cover refused addresses, a
 * resolver that hangs, and the choice of candidates from addresses, settings, records and time.
 */
#include <chrono>
#include <optional>

#include "core/link/link_candidates.h"
#include "tests/core/link/link_test.h"
#include "tests/support/process.h"

namespace kiv_test {
namespace {

using namespace std::chrono_literals;
using base::core::DualStackRacingRecord;
using base::core::kIPv4;
using base::core::kIPv6;
using base::core::LinkCandidate;
using base::core::LinkConfig;
using testing::ElementsAre;
using State = base::core::LinkConnectionState;

// One hour in milliseconds, far beyond a test's run time. As a racing delay it keeps IPv4 from
// starting by the clock; as a time-out it keeps a hanging attempt open.
constexpr uint64_t kNever = 3'600'000;

// "link.test" has an address of each family.
class LinkRaceTest : public LinkTest {
 protected:
  LinkRaceTest() {
    net::SetHostResolverForTesting([](const std::string&) {
      return std::vector<std::string>{"0.0.0.0", "::"};
    });
  }

  void SetUp() override {
    try {
      const DeadPort probe(DeadPort::Manner::kRefuses, Family::kIpv6);
    } catch (const std::exception&) {
      GTEST_SKIP() << "This machine has no IPv6 loopback address";
    }
  }

  // `open` takes a free IPv4 port and then the same IPv6 port, which another test may hold.
  static void OpenPortPair(const std::function<void()>& open) {
    // A success returns from the loop. After a failure the pair is tried again from a new free
    // port, and the 20th failure is passed on.
    for (int tries = 1;; ++tries) {
      try {
        return open();
      } catch (const std::exception&) {
        if (tries == 20) throw;
      }
    }
  }
  void ListenWithDeadIpv6(DeadPort::Manner manner) {
    // emplace destroys what an earlier try left behind, so a failed second half does not hold on
    // to the old IPv4 port.
    OpenPortPair([&] { dead_.emplace(manner, Family::kIpv6, ipv4_.emplace().port()); });
  }
  void ListenOnBoth() {
    OpenPortPair([&] {
      ipv6_.emplace(LinkServer::Options{Family::kIpv6, ipv4_.emplace().port()});
    });
  }

  // Needs one of the Listen helpers to have run, since it takes the port from ipv4_.
  void Race(const LinkConfig& config) {
    core_ = StandInCore::Create(config);
    core_->Connect("link.test", ipv4_->port(), kNever);
  }

  std::vector<State> StoredStates() const {
    std::vector<DualStackRacingRecord> records;
    core_->GetDualStackRacingRecords(records);
    std::vector<State> states;
    for (const DualStackRacingRecord& record : records) states.push_back(record.state);
    return states;
  }

  static auto LinkThreadCount() {
    return std::ranges::count_if(ThreadNames(),
                                 [](auto& name) { return name.starts_with("Link"); });
  }

  std::optional<LinkServer> ipv4_;
  std::optional<LinkServer> ipv6_;
  std::optional<DeadPort> dead_;
};

TEST_F(LinkRaceTest, Ipv6WinsBeforeIpv4Starts) {
  ListenOnBoth();
  // With an hour's delay IPv4 must not start at all, so its record is cancelled and its server
  // sees no connection.
  Race({.racingDelayMs = kNever});
  EXPECT_THAT(core_->events.Take(2), ElementsAre("attempt [::] 0", "connect 0"));
  EXPECT_THAT(StoredStates(), ElementsAre(State::kConnected, State::kCancelled));

  base::core::ConnectedLinkAddress address;
  core_->link().GetConnectedAddress(address);
  EXPECT_EQ(std::tie(address.address, address.ip_protocol), std::tuple("link.test", kIPv6));
  core_->Send(kLoginService, kLoginCommand);
  ipv6_->Expect(kLoginService, kLoginCommand);
  EXPECT_EQ(ipv4_->connection_count(), 0u);
}

TEST_F(LinkRaceTest, Ipv4StartsAfterTheDelayWhenIpv6Hangs) {
  ListenWithDeadIpv6(DeadPort::Manner::kHangs);
  const auto start = std::chrono::steady_clock::now();
  Race({});
  EXPECT_THAT(core_->events.Take(2), ElementsAre("attempt [0.0.0.0] 0", "connect 0"));
  // Just a lower bound, because a slow machine may make the wait longer but not shorter.
  EXPECT_GE(std::chrono::steady_clock::now() - start, 280ms);
  // The hanging attempt is still under way, because with the default settings the winner does not
  // end it.
  EXPECT_THAT(StoredStates(), ElementsAre(State::kConnecting, State::kConnected));
}

TEST_F(LinkRaceTest, AHangingLoserIsClosedWhenNobodyWaitsForIt) {
  ListenWithDeadIpv6(DeadPort::Manner::kHangs);
  Race({.waitAllConnections = false, .racingDelayMs = 0});
  EXPECT_EQ(core_->events.Take(2).back(), "connect 0");
  EXPECT_THAT(StoredStates(), ElementsAre(State::kClosedManually, State::kConnected));
  // The one link thread that may remain is the winner's.
  EXPECT_TRUE(WaitUntil([] { return LinkThreadCount() == 1; }));
}

TEST_F(LinkRaceTest, Ipv4StartsAtOnceWhenIpv6Fails) {
  ListenWithDeadIpv6(DeadPort::Manner::kRefuses);
  Race({.racingDelayMs = kNever});
  EXPECT_THAT(core_->events.Take(3),
              ElementsAre("attempt [::] 3", "attempt [0.0.0.0] 0", "connect 0"));
  EXPECT_THAT(StoredStates(), ElementsAre(State::kConnectFailed, State::kConnected));
}

TEST_F(LinkRaceTest, ALateSuccessIsClosedAndTheWinnerStays) {
  ListenOnBoth();
  // The first look-up is the link service's. The next, a socket's, is held until the other wins.
  Inbox<bool> resume;
  core_ = StandInCore::Create({.racingDelayMs = 0});
  // Copies of the resolver share one counter, so the second look-up is the one held however often
  // the resolver is copied.
  net::SetHostResolverForTesting([&, count = std::make_shared<std::atomic<int>>(0)](auto&) {
    if (++*count == 2) resume.Pop();
    return std::vector<std::string>{"0.0.0.0", "::"};
  });
  core_->Connect("link.test", ipv4_->port());
  EXPECT_EQ(core_->events.Take(2).back(), "connect 0");
  resume.Push(true);
  EXPECT_THAT(core_->events.Pop(), testing::EndsWith("] 0"));

  base::core::ConnectedLinkAddress address;
  core_->link().GetConnectedAddress(address);
  // Either family may win, depending on which socket asks second and is held.
  LinkServer& winner = address.ip_protocol == kIPv4 ? *ipv4_ : *ipv6_;
  LinkServer& loser = address.ip_protocol == kIPv4 ? *ipv6_ : *ipv4_;
  EXPECT_TRUE(loser.NextConnection()->WaitClosed());
  core_->Send(kLoginService, kLoginCommand);
  winner.Expect(kLoginService, kLoginCommand);
  // The loser's end must not show up as a second connect or as a disconnect.
  EXPECT_TRUE(core_->events.empty());
}

TEST_F(LinkRaceTest, FailsOnceWhenEveryAttemptHasFailed) {
  std::optional<DeadPort> refusing;
  OpenPortPair([&] {
    const uint16_t port = refusing.emplace(DeadPort::Manner::kRefuses).port();
    dead_.emplace(DeadPort::Manner::kHangs, Family::kIpv6, port);
  });
  core_ = StandInCore::Create({.racingDelayMs = kNever});
  // IPv6 hangs until its 1000 ms are up, then IPv4 starts at once despite the hour's delay and is
  // refused. One disconnect follows the two attempts.
  core_->Connect("link.test", refusing->port(), 1000);
  EXPECT_THAT(core_->events.Take(3),
              ElementsAre("attempt [::] 3 timeout", testing::StartsWith("attempt [0.0.0.0] 3"),
                          "disconnect 3"));
  EXPECT_EQ(StoredStates().front(), State::kTimeout);
  EXPECT_TRUE(WaitUntil([] { return LinkThreadCount() == 0; }));
}

using LinkAddressTest = LinkTest;

TEST_F(LinkAddressTest, LoopbackIsTriedOnlyWithoutRacing) {
  // A loopback address, a link-local one and a name that does not resolve leave no candidate while
  // racing is on. Both reports are in by the time Connect returns, and the single record carries
  // the host as given.
  for (const char* host : {"127.0.0.1", "169.254.0.1", "nowhere.invalid"}) {
    core_->Connect(host, server_.port());
    EXPECT_THAT(core_->events.Drain(), ElementsAre("attempt [] 3 failed to resolve hostname",
                                                   "disconnect 3 failed to resolve hostname"));
    std::vector<DualStackRacingRecord> records;
    core_->GetDualStackRacingRecords(records);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].address, host);
    EXPECT_EQ(records[0].state, State::kConnectFailed);
  }

  core_ = StandInCore::Create({.dualStackRacing = false});
  core_->Connect("127.0.0.1", server_.port());
  EXPECT_THAT(
      core_->events.Take(2),
      ElementsAre("attempt [127.0.0.1:" + std::to_string(server_.port()) + "] 0", "connect 0"));
}

// The resolver answers only when the test lets it.
class StuckResolverTest : public LinkTest {
 protected:
  StuckResolverTest() {
    // Captured by value: the resolver may still be running when the fixture is gone, and these
    // shared pointers keep the inboxes alive for it.
    net::SetHostResolverForTesting([asked = asked_, resume = resume_](const std::string&) {
      asked->Push(true);
      resume->Pop();
      return std::vector<std::string>{"0.0.0.0"};
    });
  }

  void ExpectTheLateAnswerToOpenNothing() {
    asked_->Pop();
    resume_->Push(true);
    ASSERT_TRUE(WaitUntil([] { return std::ranges::count(ThreadNames(), "HostResolution") == 0; }));
    Inbox<bool> drained;
    // The posted task comes behind whatever was queued before it, so once it has run, a late
    // answer has had its turn.
    core_->PostTask([&] { drained.Push(true); });
    drained.Pop();
    EXPECT_THAT(ThreadNames(), testing::Each(testing::Not(testing::StartsWith("Link"))));
    EXPECT_TRUE(core_->events.empty());
  }

  const std::shared_ptr<Inbox<bool>> asked_ = std::make_shared<Inbox<bool>>();
  const std::shared_ptr<Inbox<bool>> resume_ = std::make_shared<Inbox<bool>>();
};

TEST_F(StuckResolverTest, HoldsUpNeitherConnectNorUninit) {
  // Connect and Uninit are called from this thread, so reaching the line after them shows that
  // neither waited for the resolver.
  core_->Connect("link.test", server_.port(), kNever);
  core_->link().Uninit();
  ExpectTheLateAnswerToOpenNothing();
}

TEST_F(StuckResolverTest, FailsTheConnectAtItsTimeOut) {
  core_->Connect("link.test", server_.port(), 50);
  EXPECT_THAT(core_->events.Take(2), ElementsAre("attempt [] 3 failed to resolve hostname",
                                                 "disconnect 3 failed to resolve hostname"));
  ExpectTheLateAnswerToOpenNothing();
}

TEST_F(LinkAddressTest, AddressesOfOneFamilyTakeTurnsByTheSecond) {
  constexpr auto kFamily = net::AddressFamily::kIPv4;
  const std::list<net::HostAddress> resolved = {
      {"a", kFamily}, {"loopback", kFamily, true}, {"b", kFamily}, {"c", kFamily}};
  // Loopback is dropped first, leaving three addresses: 300 % 3 is 0 and gives a, 301 gives b, 302
  // gives c.
  for (const auto& [now, address] : {std::pair(300, "a"), {301, "b"}, {302, "c"}}) {
    EXPECT_THAT(ChooseLinkCandidates(resolved, kIPv6, 80, {}, *core_, now),
                ElementsAre(LinkCandidate{kIPv4, address}));
  }
}

TEST_F(LinkAddressTest, ThePreferenceOrElseTheLastRaceChoosesTheFirstFamily) {
  constexpr uint64_t kNow = 10'000;
  constexpr int64_t kFailed = -1;
  // A preference beats the record: IPv6 leads when named, and another name, even an unknown one,
  // puts IPv4 first though IPv6 was quicker. With no preference the quicker family that connected
  // leads, as long as the record's age is at most 600. At 601 the record is ignored and IPv6
  // leads, as it does on a tie or when both failed.
  const struct {
    std::string preferred;
    uint64_t age;
    int64_t ipv4_ms, ipv6_ms;
    uint32_t first;
  } cases[] = {
      {"IPv6", 0, 30, 40, kIPv6},  {"IPv4", 0, 40, 30, kIPv4},  {"other", 0, 40, 30, kIPv4},
      {"", 600, 30, 40, kIPv4},    {"", 601, 30, 40, kIPv6},    {"", 0, 40, 40, kIPv6},
      {"", 0, 90, kFailed, kIPv4}, {"", 0, kFailed, 90, kIPv6}, {"", 0, kFailed, kFailed, kIPv6},
  };
  const auto record = [](int32_t ip_protocol, int64_t duration) {
    return DualStackRacingRecord{
        .ip_protocol = ip_protocol,
        .state = duration == kFailed ? State::kConnectFailed : State::kConnected,
        .duration = duration};
  };
  const std::list<net::HostAddress> resolved = {{"four", net::AddressFamily::kIPv4},
                                                {"six", net::AddressFamily::kIPv6}};
  for (const auto& test : cases) {
    core_->SetDualStackRacingRecords({record(kIPv4, test.ipv4_ms), record(kIPv6, test.ipv6_ms)},
                                     kNow - test.age);
    const auto candidates = ChooseLinkCandidates(resolved, kIPv4, 80,
                                                 {.preferredFamily = test.preferred}, *core_, kNow);
    ASSERT_EQ(candidates.size(), 2u);
    EXPECT_EQ(candidates[0].ip_protocol, test.first) << "case " << &test - cases;
  }
}

}  // namespace
}  // namespace kiv_test
