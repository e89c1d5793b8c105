// A room and its link, in states that the C interface reaches only by a race or after a long wait.
#include "core/link/link_timings.h"
#include "core_basics/global_config.h"
#include "core_basics/ntp_clock.h"
#include "extension/thread/thread_manager.h"
#include "kiv_chatroom/kiv_chatroom_service/chatroom/chatroom_service_interface.h"
#include "kiv_chatroom/kiv_chatroom_service/room_cores.h"
#include "kiv_chatroom/kiv_chatroom_service/service_loader.h"
#include "tests/c_app/c_app_test.h"

namespace kiv_test {
namespace {

namespace login_status = base::core::login_status;
namespace service = kiv_chatroom::service;
using base::TimeDelta;
using room_command::kEnter;

// Drives the room services directly, beside the C interface of CAppTest, to put a room into a
// chosen login status or to call it at a chosen moment.
class RoomLink : public CAppTest {
 protected:
  void TearDown() override {
    // Comes first, because a test may have left the misc thread blocked in resume.Pop(), and the
    // base class should not tear down while that thread is held.
    resume.Push(true);
    CAppTest::TearDown();
    base::core::SetLinkTimingsForTesting({});
  }

  static std::shared_ptr<service::IChatRoomService> Room(int64_t room = kRoom) {
    return service::GetService<service::IChatRoomService>(service::GetCore(room));
  }

  // Returns when the room's thread has run what was posted to it so far.
  static void Flush() {
    // Shared with the posted task, so that the inbox lives until the push into it has returned.
    const auto done = std::make_shared<Inbox<bool>>();
    service::GetCore(kRoom)->PostTask([done] { done->Push(true); });
    done->Pop();
  }

  // The room stays entered, at login status 0, and does not try again.
  void FailLogin() {
    server.Refuse(kRoomService, kEnter, 403);
    StartEnter();
    EXPECT_EQ(NextSteps(3), "(2,200) (3,200) (5,403)");
    // Lifts the refusal, so that a later login in the same test is answered as usual.
    server.Restore(kRoomService, kEnter);
  }

  Inbox<bool> resume;  // Gets a value when the test has ended.
  Inbox<service::HeartPingTimeoutParam> ping_timeouts;
};

// One count of reports serves all rooms, but only the room that makes the third report moves on to
// its next address.
TEST_F(RoomLink, DropsAnAddressAtEveryThirdReportOfAnyRoomOrAtAForcedOne) {
  constexpr int64_t kOther = kRoom + 1;
  const std::string login = R"({"address": [")" + server.address() + R"(", "b:1", "c:1", "d:1"]})";
  Enter(kRoom, login);
  Enter(kOther, login);
  const auto report = [](int64_t room, bool force = false) {
    service::OnSwitchLinkAddress(service::GetCore(room), force);
    return Room(room)->GetCurrentLinkAddress();
  };

  EXPECT_EQ(report(kRoom, /*force=*/true), "b:1");
  EXPECT_EQ(report(kRoom), "b:1");
  EXPECT_EQ(report(kRoom, /*force=*/true), "c:1");
  // The forced report before this one set the count back to 0, so this is report 1, the next one
  // of kOther is 2, and the one of kRoom after that is 3 and moves it from c:1 to d:1. Had the
  // report without a room counted, kOther would have lost its address.
  EXPECT_EQ(report(kOther), server.address()) << "a forced report restarts the count";
  service::OnSwitchLinkAddress(nullptr, /*force=*/false);
  EXPECT_EQ(report(kOther), server.address()) << "a report without a room does not count";
  EXPECT_EQ(report(kRoom), "d:1");
  EXPECT_EQ(Room(kOther)->GetCurrentLinkAddress(), server.address());
}

TEST_F(RoomLink, AsksForTheServerTimeWhenIdleOnlyWhileTheClockWantsSamples) {
  NTPClock& clock = NTPClock::GetInstance();
  const auto want_samples = [&clock](uint32_t count) {
    // A count of 0 asks for no samples, and UINT32_MAX is a number that the test cannot reach, so
    // the clock keeps wanting more.
    clock.SetStrategy(std::make_shared<CustomNTPReliableStrategy>(3000, /*ideal_rtt=*/0, count));
  };
  const auto await_heartbeats = [this](size_t more) {
    // Counts from the present total, so heartbeats that were sent before the call do not satisfy
    // it.
    const size_t goal = server.Count(kLinkService, kHeartbeatCommand) + more;
    return WaitUntil([&] { return server.Count(kLinkService, kHeartbeatCommand) >= goal; });
  };
  base::core::SetLinkTimingsForTesting({.receive_idle = TimeDelta::FromMilliseconds(20)});
  want_samples(0);
  Enter();
  // Three heartbeats prove that the link has been idle several times, so the zero below is not
  // just a matter of looking too early.
  ASSERT_TRUE(await_heartbeats(3));
  EXPECT_EQ(server.Count(kMiscService, misc_command::kServerTime), 0u);

  want_samples(UINT32_MAX);
  server.Expect(kMiscService, misc_command::kServerTime);
  EXPECT_TRUE(await_heartbeats(1)) << "the request does not take the heartbeat's place";
  // The clock is a single object shared with later tests, so the usual strategy has to come back.
  clock.SetStrategy(std::make_shared<DefaultNTPReliableStrategy>());
}

TEST_F(RoomLink, ReportsEachUnansweredHeartbeatAndIsLostAfterTheLast) {
  const auto link = Enter();
  Settle();
  Room()->SetHeartPingTimeoutCallback([this](const auto& timeout) { ping_timeouts.Push(timeout); });
  // Leaves whatever arrives unanswered. It is set only after Enter, because the login needs its
  // answers.
  server.OnAny([](const Request&) {});
  base::core::GlobalConfig::GetInstance()->heartPingTimeout = 5;
  base::core::SetLinkTimingsForTesting({.receive_idle = TimeDelta::FromMilliseconds(5),
                                        .heart_ping_retry = TimeDelta::FromMilliseconds(5)});
  link->Push(kRoomService, room_command::kTagsChanged, Writer().Map({}));  // Restarts the timer.

  // The reports arrive one by one with counts 1 to 6, and each names 6 as the maximum.
  for (uint32_t count = 1; count <= 6; ++count) {
    const service::HeartPingTimeoutParam timeout = ping_timeouts.Pop();
    EXPECT_EQ(std::tuple(timeout.room_id, timeout.port, timeout.max_count, timeout.count),
              std::tuple(kRoom, server.port(), 6u, count));
  }
  EXPECT_EQ(conditions.Pop().code, KIV_CHATROOM_LINK_RETRYING);
  // No seventh report follows, and losing the link neither ends the room nor changes its condition
  // a second time.
  EXPECT_TRUE(ping_timeouts.empty() && conditions.empty() && exits.empty());
}

TEST_F(RoomLink, IsNotMadeForARoomThatIsLoggedInOrKicked) {
  Enter();
  Room()->Login();
  // Without this wait, enters could be empty merely because the room's thread had not got to the
  // login yet.
  Flush();
  EXPECT_TRUE(enters.empty());

  service::GetCore(kRoom)->SetLoginStatus(login_status::kKicked);
  Room()->Login();
  // The kicked room fails at step 3 without reporting step 2, and the connection count below shows
  // that nothing was opened.
  EXPECT_EQ(NextSteps(1), "(3,10001)");
  EXPECT_EQ(conditions.Pop().code, KIV_CHATROOM_LINK_FAILED);
  EXPECT_EQ(server.connection_count(), 1u);
  EXPECT_EQ(Room()->GetCurrentLinkAddress(), server.address());
}

TEST_F(RoomLink, SaysInTheRoomInformationWhyItWasNotMade) {
  server.Refuse(kRoomService, kEnter, 403);
  // The login fails at the server's address, which leaves the second address for the attempt
  // below.
  StartEnter(kRoom, R"({"address": [")" + server.address() + R"(", "0.0.0.0:1"]})");
  EXPECT_EQ(NextSteps(3), "(2,200) (3,200) (5,403)");
  server.Restore(kRoomService, kEnter);
  // As "step,code,reason", with "-" where the room information has none.
  const auto steps = std::make_shared<Inbox<std::string>>();
  // Takes the place of the callback that fills enters. It shares the inbox, because the room may
  // keep the callback longer than the test body runs.
  Room()->SetEnterCallback([steps](const service::EnterChatRoomParam& progress) {
    steps->Push(std::to_string(static_cast<int>(progress.step)) + "," +
                std::to_string(progress.code) + "," + progress.room_info.get_string(0, "-"));
  });

  Room()->NextLinkServer();
  Room()->Login();
  // One login reports its failure twice, first with reason 1 and then with reason 2. A kicked
  // room, below, reports only reason 0 and skips step 2.
  EXPECT_THAT(steps->Take(3), testing::ElementsAre("2,200,-", "3,415,1", "3,415,2"));
  service::GetCore(kRoom)->SetLoginStatus(login_status::kKicked);
  Room()->Login();
  EXPECT_EQ(steps->Pop(), "3,415,0");
}

TEST_F(RoomLink, WaitsForAnExitToEndBeforeItIsMade) {
  FailLogin();
  service::GetCore(kRoom)->SetLoginStatus(login_status::kExited);
  Room()->Login();
  Flush();
  EXPECT_TRUE(enters.empty());

  // No second Login() is needed: the one made during the exit was held back and goes ahead once
  // the status is logged out.
  service::GetCore(kRoom)->SetLoginStatus(login_status::kLoggedOut);
  EXPECT_EQ(NextSteps(3), "(2,200) (3,200) (5,200)");
}

// The application releases its user data in the exit callback.
TEST_F(RoomLink, BringsNothingAfterTheExitCallbackThoughItIsStillOpen) {
  const auto link = Enter();
  // The test answers this request itself, after the exit callback has come.
  server.Ignore(kRoomService, room_command::kRoomInfo);
  kiv_chatroom_get_info_async(kRoom, nullptr, OnResult, &results);
  const Request request = server.Expect(kRoomService, room_command::kRoomInfo);

  // An exit that overtakes the handling of a kick leaves the link to the room's release.
  kbase::ThreadManager::PostTask(service::kMiscThread, [this] { resume.Pop(); });
  // The misc thread stays blocked until TearDown, so the link is still open for the reply and the
  // pushes below.
  service::GetCore(kRoom)->SetLoginStatus(login_status::kKicked);
  kiv_chatroom_exit(kRoom);
  EXPECT_EQ(exits.Pop().code, 20001);

  constexpr uint8_t kUnknownPush = 5;
  request.Reply(403);
  link->Push(kRoomService, room_command::kTagsChanged, Writer().Map({{1, "[]"}}));
  link->Push(kRoomService, room_command::kMessage, Writer().Map({{1, "late"}}));
  // Sent last on the same link, and leaves a line in the log. Once that line is there, the reply
  // and the pushes before it have been handled, and only then do the empty inboxes prove anything.
  link->Push(kRoomService, kUnknownPush);
  ASSERT_TRUE(WaitUntil([&] { return CountInLog("command id 5 is not support") > 0; }));
  EXPECT_TRUE(results.empty());
  EXPECT_TRUE(tag_changes.empty());
  EXPECT_TRUE(messages.empty());
}

TEST_F(RoomLink, ThatIsLostJustBeforeARequestOrTheExitFailsThemAtOnce) {
  const auto link = Enter();
  const auto room = Room();
  link->Close();
  EXPECT_EQ(conditions.Pop().code, KIV_CHATROOM_LINK_RETRYING);

  // As the manager calls them when it has just seen the room logged in.
  room->GetRoomInfo({}, [this](const auto& result) { results.Push({.code = result.code}); });
  room->Exit();
  // With the link gone, both calls end with 415 instead of waiting for an answer until they time
  // out.
  EXPECT_EQ(results.Pop().code, 415);
  EXPECT_EQ(exits.Pop().code, 415);
}

}  // namespace
}  // namespace kiv_test
