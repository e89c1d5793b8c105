/*
 * Drives a core through the life of its link: loss, failed connect, logout, replacement, network
 * change, and the questions the link asks. Some tests use a real connection to the fixture's
 * server, others call the core through the callback interface that a link uses. Events come back
 * through the inboxes of TestCore, where Pop waits for one. A check that an inbox is empty means
 * little until Settle has let the core thread finish what was posted.
 */
#include <thread>

#include "core/link/link_service.h"
#include "core_basics/global_config.h"
#include "core_basics/ntp_clock.h"
#include "net/base/net_util.h"
#include "tests/core/runtime/test_core.h"

namespace base::core {
namespace {

using net::NetworkChangeNotifier;

using LinkEvents = CoreTest;

// The core object implements the link's callback interface itself. The cast is to a reference, so
// a core without that interface throws std::bad_cast instead of yielding null.
ILinkSocketCallback& AsLinkCallback(TestCore& core) {
  return dynamic_cast<ILinkSocketCallback&>(*core.core);
}

// Takes the failures in the order of the serials, so list them in the order in which they were
// sent. The Settle before the last check gives a surplus failure, still posted to the core thread,
// the time to show up.
void ExpectFailures(TestCore& core, const std::vector<uint16_t>& serials, uint32_t code = 415) {
  for (const uint16_t serial : serials) {
    const Delivery failure = core.room->outcomes.Pop();
    EXPECT_EQ(failure.frame.serial, serial);
    EXPECT_EQ(failure.frame.result_code, code);
    EXPECT_TRUE(failure.frame.link_lost);
    EXPECT_TRUE(failure.on_core_thread);
  }
  core.Settle();
  EXPECT_TRUE(core.room->outcomes.empty());
}

TEST_F(LinkEvents, ADroppedLinkFailsEachWaitingRequestOnceAndIsReportedOnce) {
  TestCore core;
  for (const int32_t code : {415, 192003}) {
    // Whatever code is set here must come back in each failed request, first 415 and then 192003.
    core->SetNetworkErrorCode(code);
    const auto link = core.LogIn(server);
    core.AwaitTimeoutCheck();  // It runs on the second link too.
    const std::vector<uint16_t> serials = {core.Ask(kAsk), core.Ask(kAsk), core.Ask(kSend)};

    link->Close();
    EXPECT_EQ(core.disconnects.Pop(), login_status::kLoggedOut);
    ExpectFailures(core, serials, static_cast<uint32_t>(code));
    // The flag stays set until the owner clears it. Connect does that at the start of the next
    // round, or the second loss would go unreported.
    EXPECT_TRUE(core->IsDisconnectReported());
    EXPECT_TRUE(core.disconnects.empty());
  }
  EXPECT_EQ(server.connection_count(), 2u) << "A core never logs in by itself";
}

TEST_F(LinkEvents, OfSimultaneousReportsOneIsTakenUntilTheOwnerClearsTheFlag) {
  TestCore core;
  // The disconnect callback records the login status it finds, so kKicked in the inbox also shows
  // that the loss left this status alone.
  core->SetLoginStatus(login_status::kKicked);
  for (int round = 0; round < 50; ++round) {
    core->SetDisconnectReported(false);
    const auto report = [&] { AsLinkCallback(core).OnDisconnect(kNetError, "", false); };
    { std::jthread first(report), second(report); }
    // Both threads were joined at the end of the block above, so the two reports have been made
    // and Settle covers what they posted.
    core.Settle();
    ASSERT_THAT(core.disconnects.Drain(), testing::ElementsAre(login_status::kKicked));
  }

  // A core that is already logged out has no loss to tell, even with the flag cleared.
  core->SetLoginStatus(login_status::kLoggedOut);
  core->SetDisconnectReported(false);
  AsLinkCallback(core).OnDisconnect(kNetError, "", false);
  core.Settle();
  EXPECT_TRUE(core.disconnects.empty());
}

TEST_F(LinkEvents, AFailedConnectTellsTheOwnerOfTheAttemptTheResultAndTheLoss) {
  kiv_test::Inbox<ConnectionStateChangedCoreCallbackParam> attempts;
  TestCore core;
  core->SetConnectionStateCallback([&](IAsynCallbackParam* record) {
    attempts.Push(dynamic_cast<ConnectionStateChangedCoreCallbackParam&>(*record));
  });

  // One failed attempt feeds three callbacks: the connect-link result returned here, the
  // disconnect report, and the state record with the address, the port and the same code 3.
  EXPECT_EQ(core.Connect(/*port=*/1), 3);
  EXPECT_EQ(core.disconnects.Pop(), login_status::kLoggedOut);
  const auto attempt = attempts.Pop();
  EXPECT_EQ(attempt.link_address, "0.0.0.0");
  EXPECT_EQ(attempt.port, 1);
  EXPECT_EQ(attempt.error_code, 3u);
}

TEST_F(LinkEvents, LoggingOutFailsTheWaitingRequestsButNotTheOneBeingAnswered) {
  CoreOwnerCallbacks callbacks;
  callbacks.report_disconnect_on_close = true;
  TestCore core(1, CoreLine::kInstance, callbacks);
  const auto link = core.LogIn(server);
  core->SetPacketHandler([&](const LinkFrame& frame, const auto&, const auto&) {
    // Logs out while the reply to kSend is still being dispatched. Returning false then passes
    // that reply on to the room service, which must still see its 200.
    if (frame.command_id == kSend) core->Logout();
    return false;
  });
  const uint16_t waiting = core.Ask(kAsk);
  core.Ask(kSend);
  server.Expect(kRoomService, kSend).Reply(200);

  EXPECT_EQ(core.room->outcomes.Pop().frame.result_code, 200u);
  // The kAsk was sent first but fails second, with the default code 415, because the logout
  // happens inside the other request's answer.
  ExpectFailures(core, {waiting});
  EXPECT_TRUE(link->WaitClosed());
  EXPECT_EQ(core->GetLinkService(), nullptr);
  EXPECT_EQ(core->GetService(kRoomService), core.room);
  EXPECT_TRUE(core.disconnects.empty());
}

TEST_F(LinkEvents, ANewLinkFailsTheOldOnesRequestsExceptItsLogin) {
  TestCore core;
  core.Connect(server.port());
  core.Ask(kLogin);
  const uint16_t other = core.Ask(kAsk);

  // Replaces the link while both requests wait. ExpectFailures also checks that no second outcome,
  // such as one for the login, follows.
  core.Connect(server.port());
  ExpectFailures(core, {other});
}

TEST_F(LinkEvents, TheLossOfAReplacedLinkIsNotChargedToTheNewOne) {
  TestCore core;
  core.LogIn(server);
  // Run as one task, so that the new link exists before the core thread can get to anything that
  // OnDisconnect posts.
  core->PostTask([&] {
    AsLinkCallback(core).OnDisconnect(kNetError, "", false);
    core->CreateLinkService(kiv_test::kLinkService, kRoomService, kLinkTcp);
  });
  core.Settle();
  // The first Settle may have queued its own task before the task above posted more work; the
  // second one waits for that work too.
  core.Settle();
  EXPECT_TRUE(core.disconnects.empty());
  EXPECT_FALSE(core->IsDisconnectReported());
}

TEST_F(LinkEvents, AMachineThatStaysOfflineLosesItsLink) {
  SetCoreTimingsForTesting({.timeout_check_ms = 10, .offline_grace_ms = 10});
  TestCore core;
  core.LogIn(server);
  // On the core thread, so that the grace period cannot end between the two.
  core->PostTask([] {
    net::RunNetworkChangedCallbacks(NetworkChangeNotifier::CONNECTION_NONE);
    net::RunNetworkChangedCallbacks(NetworkChangeNotifier::CONNECTION_WIFI);
  });
  // Checks run 10 ms apart and the grace period is 10 ms, so a grace period that the return to
  // WIFI had not cancelled would end the link during these three.
  for (int i = 0; i < 3; ++i) core.AwaitTimeoutCheck();
  std::vector<DualStackRacingRecord> records;
  EXPECT_NE(core->GetDualStackRacingRecords(records), 0u);
  EXPECT_TRUE(core->IsLoggedIn());

  net::RunNetworkChangedCallbacks(NetworkChangeNotifier::CONNECTION_NONE);
  EXPECT_EQ(core.disconnects.Pop(), login_status::kLoggedOut);
  EXPECT_EQ(core->GetDualStackRacingRecords(records), 0u);
  EXPECT_TRUE(records.empty());
}

TEST_F(LinkEvents, TheLinksQuestionsAndPingTimeoutsReachTheOwner) {
  TestCore core;
  ILinkSocketCallback& link = AsLinkCallback(core);
  EXPECT_TRUE(link.IsHeartbeatAllowed());
  core->SetHeartbeatPermission([] { return false; });
  EXPECT_FALSE(link.IsHeartbeatAllowed());

  SendPingTimeOutCoreCallbackParam ping;
  core->SetPingTimeoutCallback([&](IAsynCallbackParam* record) {
    ping = dynamic_cast<SendPingTimeOutCoreCallbackParam&>(*record);
  });
  // The record is read right after this call without any wait, so the owner's callback has to run
  // before OnPingTimeout returns.
  link.OnPingTimeout("host", 80, 6, 2);
  EXPECT_EQ(ping.core.lock(), core.core);
  EXPECT_EQ(
      std::tie(ping.link_address, ping.port, ping.max_timeout_count, ping.current_timeout_count),
      std::tuple("host", 80u, 6u, 2u));
}

TEST_F(LinkEvents, ConnectingAppliesACompleteCustomClockStrategy) {
  TestCore core;
  const auto config = GlobalConfig::GetInstance();
  // An rtt of 500 is above the maximum of 400 set next, so the clock turns unreliable as soon as
  // the custom strategy is applied. With two of the three values set, OnConnect leaves the
  // strategy alone.
  NTPClock::GetInstance().Update(1'000'000, /*rtt=*/500);
  config->ntpMaxRtt = 400;
  config->ntpIdealRtt = 50;
  AsLinkCallback(core).OnConnect(0);
  EXPECT_TRUE(NTPClock::GetInstance().IsReliable());

  config->ntpMaxFetchTimes = 1;
  AsLinkCallback(core).OnConnect(0);
  EXPECT_FALSE(NTPClock::GetInstance().IsReliable());
}

}  // namespace
}  // namespace base::core
