/*
 * Drops the links of an entered client and follows its way back into the room. Each test scripts
 * how the server treats the next enter request, closes the links and compares the string of events
 * up to success or exit. Together they pin the waits, the fresh token and addresses for an
 * attempt, the refusals that end the relogin, and what a second enter call may change.
 */
#include "tests/e2e/v2/fixture.h"

namespace kiv_test {
namespace {

using std::chrono::steady_clock;

class V2ReloginTest : public V2Test {
 protected:
  // CompactCode puts the code into the form the server sends; the events show the full number
  // again.
  void RefuseEnter(uint32_t code) {
    server.Refuse(kV2RoomService, room_command::kEnter, CompactCode(code));
  }
};

TEST_F(V2ReloginTest, WaitsOneTwoAndThreeSecondsInTurnWithAFreshTokenEachTime) {
  Inbox<steady_clock::time_point> asked;
  auto params = Params();
  params.loginOption.authType = v2::V2KIV_LOGIN_AUTH_TYPE_DYNAMIC_TOKEN;
  // The counter makes each token the number of its request, starting at "0" for the first enter.
  params.loginOption.tokenProvider = [&, count = 0](auto, auto) mutable {
    asked.Push(steady_clock::now());
    return kstd::string(std::to_string(count++));
  };
  server.On(kV2RoomService, room_command::kEnter, [this](const Request& request) {
    const uint64_t token = TagNumber(ReadLogin(request).client, client_tag::kToken);
    // Token 0 enters, 1 to 3 are refused with 500, and from 4 on the server behaves normally.
    token >= 1 && token <= 3 ? request.Reply(500) : server.HandleAsUsual(request);
  });
  Instance alice;
  alice.Enter(params);

  server.CloseAll();
  EXPECT_EQ(alice.EventsUntil("success"),
            "0 1 2 3 4 0:500 1 2 3 4 0:500 1 2 3 4 0:500 1 2 3 4 5 entered success:42");
  // Having entered, it starts over with the shortest wait.
  server.CloseAll();
  alice.EventsUntil("success");

  // Six requests give five gaps: the first enter, three refusals, the success and the enter after
  // the second loss.
  const auto times = asked.Take(6);
  const int kSeconds[] = {1, 2, 3, 1, 1};
  const std::string log = Log();
  size_t line = 0;
  for (int i = 0; i < 5; ++i) {
    // Only a lower bound with 20 ms of slack, so a slow machine cannot fail the test.
    EXPECT_GE(times[i + 1] - times[i], std::chrono::milliseconds(kSeconds[i] * 1000 - 20));
    line = log.find("relogin delay: ", line + 1);
    EXPECT_EQ(log.substr(line, 19), "relogin delay: " + std::to_string(kSeconds[i] * 1000));
  }
}

TEST_F(V2ReloginTest, AsksTheLinkProviderAgainWhenSentElsewhere) {
  ChatService elsewhere;
  Inbox<std::vector<std::string>> answers;
  // One entry per expected question; the empty third one leaves the client with no address.
  answers.Push({server.address()});
  answers.Push({elsewhere.address()});
  answers.Push({});
  auto params = Params();
  params.linkProvider = [&](auto room, auto account) {
    return ProvideLinks(answers.Pop())(room, account);
  };
  Instance alice;
  alice.Enter(params);

  RefuseEnter(399);
  server.CloseAll();
  EXPECT_EQ(alice.EventsUntil("success"), "0 1 2 3 4 0:399 1 2 3 4 5 entered success:42");
  ASSERT_TRUE(elsewhere.LinkOf(kRoomNumber, "alice"));

  elsewhere.Refuse(kV2RoomService, room_command::kEnter, 399);
  elsewhere.CloseAll();
  EXPECT_EQ(alice.EventsUntil("exited"), "0 1 2 3 4 0:399 failure:191003 6:399 exited:399");
}

TEST_F(V2ReloginTest, AFinalRefusalEndsItThroughTheLastEntersFailure) {
  Instance alice;
  alice.Enter(Params());
  RefuseEnter(113406);
  server.CloseAll();
  EXPECT_EQ(alice.EventsUntil("exited"),
            "0 1 2 3 4 0:113406 failure:113406 6:113406 exited:113406");
}

TEST_F(V2ReloginTest, ARepeatedEnterSucceedsAtOnceAndKeepsReloginOn) {
  Instance alice;
  alice.Enter(Params());
  alice.StartEnter(Params());
  EXPECT_EQ(alice.events.Pop(), "success:42");
  EXPECT_EQ(alice.results.Pop().selfMember.accountId, "alice");

  server.CloseAll();
  EXPECT_EQ(alice.EventsUntil("success"), "0 1 2 3 4 5 entered success:42");
}

TEST_F(V2ReloginTest, AnEnterThatGetsNoAddressesLeavesTheLoginAsItWas) {
  Instance alice;
  alice.Enter(Params());
  auto other = Params("mallory");
  other.token = "other-token";
  other.linkProvider = ProvideLinks({});
  alice.StartEnter(other, "43");
  EXPECT_EQ(alice.events.Pop(), "failure:191003");

  // Otherwise ExpectEnter could return the first enter in place of the relogin.
  server.ForgetRequests();
  server.CloseAll();
  alice.EventsUntil("success:42");
  const Login login = ReadLogin(ExpectEnter());
  EXPECT_EQ(login.login.at(login_tag::kAccount), "alice");
  EXPECT_EQ(login.client.at(client_tag::kToken), kV2Token);
}

}  // namespace
}  // namespace kiv_test
