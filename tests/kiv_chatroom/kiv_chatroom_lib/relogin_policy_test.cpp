#include <atomic>

#include "kiv_chatroom/kiv_chatroom_lib/chatroom/trigger_for_check_network.h"
#include "net/base/net_util.h"
#include "tests/c_app/c_app_test.h"
#include "tests/server/content_delivery.h"
#include "tests/server/http_server.h"

namespace kiv_test {
namespace {

using kiv_chatroom::TriggerForCheckNetwork;
using room_command::kEnter;

constexpr char kOffline[] = "Check network result: dead, waiting for next check (room 7001)";

class ReloginPolicy : public CAppTest {
 protected:
  void SetUp() override {
    CAppTest::SetUp();
    trigger.SetDelaysForTesting({.check_ms = 30, .relogin_ms = 5});
  }
  void TearDown() override {
    CAppTest::TearDown();
    trigger.SetDelaysForTesting({});
    net::SetOnlineForTesting(std::nullopt);
  }

  void StartWithSpare(int64_t room = kRoom) {
    StartEnter(room, R"({"address": [")" + server.address() + R"(", ")" + spare.address() + "\"]}");
  }

  // Each login times out, and the room tries again.
  void ExpectTimeOuts(int count) {
    for (int attempt = 0; attempt < count; ++attempt) {
      EXPECT_EQ(NextSteps(3), "(2,200) (3,200) (5,408)");
      EXPECT_EQ(conditions.Take(2).back().code, KIV_CHATROOM_LINK_RETRYING);
    }
  }

  // The room is not logged in afterwards, and its checks find the machine offline.
  void FailLoginWhileOffline() {
    server.On(kRoomService, kEnter, [](const Request& login) {
      net::SetOnlineForTesting(false);
      login.Reply(408);
    });
    StartEnter();
    EXPECT_EQ(NextSteps(3), "(2,200) (3,200) (5,408)");
    server.Restore(kRoomService, kEnter);
  }

  TriggerForCheckNetwork& trigger = TriggerForCheckNetwork::GetInstance();
  ChatService spare;
};

// A room whose login was refused sits through both relogins of the other.
TEST_F(ReloginPolicy, FollowsEveryLostLinkButNoRefusedLogin) {
  constexpr int64_t kRefusedRoom = kRoom + 1;
  server.RequireToken("mallory", "another token");
  StartEnter(kRefusedRoom, R"({"accid": "mallory"})");
  EXPECT_EQ(NextSteps(3), "(2,200) (3,200) (5,302)");
  EXPECT_EQ(conditions.Pop().code, KIV_CHATROOM_LINK_CONNECTED);
  EXPECT_EQ(conditions.Pop().code, KIV_CHATROOM_LINK_FAILED);
  server.Expect(kRoomService, kEnter).link->Close();

  StartEnter();
  Request login = server.Expect(kRoomService, kEnter);
  EXPECT_EQ(TagText(ReadLogin(login).login, login_tag::kRelogin), "0");
  EXPECT_EQ(NextSteps(3), "(2,200) (3,200) (5,200)");
  EXPECT_EQ(conditions.Pop().code, KIV_CHATROOM_LINK_CONNECTED);

  // The relogin brings the member's extension along, which a later change of nick leaves alone.
  for (const char* change : {R"({"ext": "new"})", R"({"nick": "Al"})"}) {
    kiv_chatroom_update_my_role_async(kRoom, change, false, nullptr, nullptr, OnDone, &results);
    EXPECT_EQ(results.Pop().code, 200);
  }

  server.Ignore(kRoomService, room_command::kRoomInfo);
  for (int drop = 0; drop < 2; ++drop) {
    kiv_chatroom_get_info_async(kRoom, nullptr, OnResult, &results);
    server.Expect(kRoomService, room_command::kRoomInfo);
    net::SetOnlineForTesting(false);  // Holds the relogin back while the test looks.
    login.link->Close();
    EXPECT_EQ(results.Pop().code, 415);
    EXPECT_EQ(conditions.Pop().code, KIV_CHATROOM_LINK_RETRYING);
    EXPECT_EQ(kiv_chatroom_get_login_state(kRoom), KIV_CHATROOM_STATE_LOGGED_OUT);

    net::SetOnlineForTesting(true);
    login = server.Expect(kRoomService, kEnter);
    EXPECT_THAT(ReadLogin(login).login,
                testing::IsSupersetOf(Tags{{login_tag::kRoomId, "7001"},
                                           {login_tag::kRelogin, "1"},
                                           {login_tag::kExtension, "new"}}));
    EXPECT_EQ(NextSteps(3), "(2,200) (3,200) (5,200)");
    EXPECT_EQ(conditions.Pop().code, KIV_CHATROOM_LINK_CONNECTED);
    Settle();
  }
  EXPECT_EQ(server.Count(kRoomService, kEnter), 4u);
  EXPECT_TRUE(results.empty() && conditions.empty());
}

TEST_F(ReloginPolicy, ChangesTheServerOnTheFourthTimeOut) {
  server.Refuse(kRoomService, kEnter, 408);
  StartWithSpare();
  ExpectTimeOuts(4);
  EXPECT_EQ(NextSteps(3), "(2,200) (3,200) (5,200)");
  EXPECT_EQ(server.Count(kRoomService, kEnter), 4u);
  EXPECT_FALSE(trigger.IsChecking(kRoom));
}

// The time-outs of a visit that was left do not count for the next one.
TEST_F(ReloginPolicy, CountsTheTimeOutsOfEachVisitAfresh) {
  std::atomic<int> logins = 0;
  server.On(kRoomService, kEnter, [&logins](const Request& login) {
    if (++logins == 3) net::SetOnlineForTesting(false);
    login.Reply(408);
  });
  StartWithSpare();
  ExpectTimeOuts(3);
  kiv_chatroom_exit(kRoom);
  EXPECT_EQ(exits.Pop().code, 20001);

  net::SetOnlineForTesting(true);
  server.Refuse(kRoomService, kEnter, 408);
  StartWithSpare();
  ExpectTimeOuts(4);
  EXPECT_EQ(NextSteps(3), "(2,200) (3,200) (5,200)");
  EXPECT_EQ(server.Count(kRoomService, kEnter), 7u);
}

TEST_F(ReloginPolicy, ChangesTheServerAtOnceWhenItIsTheServersFault) {
  for (const uint16_t code : {398, 404, 500, 13002}) {
    server.Refuse(kRoomService, kEnter, code);
    StartWithSpare(code);
    EXPECT_EQ(NextSteps(6),
              "(2,200) (3,200) (5," + std::to_string(code) + ") (2,200) (3,200) (5,200)");
  }
}

TEST_F(ReloginPolicy, GivesUpWhenNoAddressIsLeft) {
  server.Refuse(kRoomService, kEnter, 500);
  StartEnter();
  EXPECT_EQ(NextSteps(4), "(2,200) (3,200) (5,500) (3,10001)");
  EXPECT_EQ(conditions.Take(3).back().code, KIV_CHATROOM_LINK_FAILED);
  EXPECT_FALSE(trigger.IsChecking(kRoom));
}

TEST_F(ReloginPolicy, WaitsForTheNetworkWithOneTimerHoweverOftenItIsRestarted) {
  FailLoginWhileOffline();
  for (int restart = 0; restart < 20; ++restart) {
    trigger.StopCheck(kRoom);
    trigger.StartCheck(kRoom);
    trigger.StartCheck(kRoom);
  }
  const auto begin = std::chrono::steady_clock::now();
  const size_t before = CountInLog(kOffline);
  ASSERT_TRUE(WaitUntil([&] { return CountInLog(kOffline) >= before + 8; }));
  EXPECT_GE(std::chrono::steady_clock::now() - begin, std::chrono::milliseconds(6 * 30));
  EXPECT_TRUE(enters.empty());

  net::SetOnlineForTesting(true);
  EXPECT_EQ(NextSteps(3), "(2,200) (3,200) (5,200)");
}

TEST_F(ReloginPolicy, EndsWithItsRoomAndDoesNotBlockTheNextVisit) {
  FailLoginWhileOffline();
  kiv_chatroom_exit(kRoom);
  EXPECT_EQ(exits.Pop().code, 20001);
  EXPECT_FALSE(trigger.IsChecking(kRoom));

  net::SetOnlineForTesting(true);
  FailLoginWhileOffline();
  kiv_chatroom_cleanup(nullptr);
  kiv_chatroom_init(nullptr);

  net::SetOnlineForTesting(true);
  FailLoginWhileOffline();
  net::SetOnlineForTesting(true);
  EXPECT_EQ(NextSteps(3), "(2,200) (3,200) (5,200)");
}

// The login reply carries the puller's information only now and then.
TEST_F(ReloginPolicy, KeepsTheContentDeliveryClockThroughALoginThatSaysNothingOfIt) {
  HttpServer cdn;
  cdn.Handle("*", {.body = R"({"code": 404})"});
  server.SetDeliveryInfo(DeliveryInfo(cdn.Url("/slot/#time")));
  net::SetOnlineForTesting(true);
  const auto link = Enter();
  cdn.WaitForRequests("*", 2);  // The second slot.
  server.SetDeliveryInfo({});
  link->Close();
  EXPECT_EQ(NextSteps(3), "(2,200) (3,200) (5,200)");

  // A pull at once after the login would be the first that it could have turned back.
  uint64_t last = 0;
  for (const HttpRequest& pull : cdn.WaitForRequests("*", cdn.Requests().size() + 1)) {
    const uint64_t slot = std::stoull(pull.path.substr(pull.path.rfind('/') + 1));
    EXPECT_GE(slot, last) << pull.path;
    last = slot;
  }
  EXPECT_GT(last, kDeliveryTime);
}

}  // namespace
}  // namespace kiv_test
