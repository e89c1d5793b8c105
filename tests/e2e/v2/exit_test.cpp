/*
 * Ends a client's login at one stage after another and compares the events that follow with an
 * expected story. Each test brings alice to a stage, then calls exit() or lets the server kick
 * her. Her callbacks arrive as texts in one inbox, and EventsUntil takes them out up to "exited".
 * Whatever is left would count as a later login, so the story has to be read before
 * ExpectNoLaterLogin is called.
 */
#include "tests/e2e/v2/fixture.h"

namespace kiv_test {
namespace {

class V2ExitTest : public V2Test {
 protected:
  // Any connect would begin with a change of status.
  void ExpectNoLaterLogin() {
    EXPECT_FALSE(WaitUntil([&] { return !alice.events.empty(); }, kPastFirstRelogin))
        << testing::PrintToString(alice.events.Drain());
    EXPECT_TRUE(WaitUntil([&] { return server.open_links().empty(); }));
  }

  void ExpectCancelledLogin() {
    // The cancelled enter hears through neither of its callbacks: a "failure:191002" would show up
    // in this story or in the inbox that has to stay empty afterwards.
    EXPECT_EQ(alice.EventsUntil("exited"), "0:191002 6:191002 exited:191002");
    ExpectNoLaterLogin();
  }

  Instance alice;
};

TEST_F(V2ExitTest, BeforeTheAddressesAreKnown) {
  Gate provider;
  auto params = Params();
  // The capture copies the provider of Params() before the assignment replaces it, so links does
  // not lead back into this lambda.
  params.linkProvider = [wait = provider.Passage(), links = params.linkProvider](auto room,
                                                                                 auto account) {
    wait();
    return links(room, account);
  };
  alice.StartEnter(params);
  alice.StartEnter(params, "43");
  provider.WaitUntilReached();
  alice.client->exit();
  EXPECT_EQ(alice.EventsUntil("exited"), "6:191002 exited:191002");
  // Opened only now, so the exit has to finish while the provider still waits. The addresses that
  // it then returns must not be used.
  provider.Open();
  ExpectNoLaterLogin();
  EXPECT_EQ(server.connection_count(), 0u);
}

TEST_F(V2ExitTest, WhileWaitingToRelogin) {
  alice.Enter(Params());
  server.Ignore(kV2RoomService, room_command::kEnter);
  server.CloseAll();
  EXPECT_EQ(alice.EventsUntil("1"), "0 1");
  alice.client->exit();
  alice.EventsUntil("6");
  alice.EventsUntil("exited");
  ExpectNoLaterLogin();
}

TEST_F(V2ExitTest, WhileConnecting) {
  // The first address hangs, which keeps the login at status 2. The count of 0 below shows that
  // the exit does not move it on to the second address.
  const DeadPort silent(DeadPort::Manner::kHangs);
  auto params = Params();
  params.linkProvider = ProvideLinks({silent.link_address(), server.address()});
  alice.StartEnter(params);
  alice.EventsUntil("2");
  alice.client->exit();
  ExpectCancelledLogin();
  EXPECT_EQ(server.connection_count(), 0u);
}

TEST_F(V2ExitTest, WhileTheTokenIsFetched) {
  Gate provider;
  auto params = Params();
  params.loginOption.authType = v2::V2KIV_LOGIN_AUTH_TYPE_DYNAMIC_TOKEN;
  params.loginOption.tokenProvider = [wait = provider.Passage()](auto, auto) {
    wait();
    return kstd::string("token");
  };
  alice.StartEnter(params);
  alice.EventsUntil("3");
  alice.client->exit();
  provider.Open();
  ExpectCancelledLogin();
  EXPECT_EQ(server.Count(kV2RoomService, room_command::kEnter), 0u);
}

TEST_F(V2ExitTest, WhileEntering) {
  server.Ignore(kV2RoomService, room_command::kEnter);
  alice.StartEnter(Params());
  alice.EventsUntil("4");
  const Request enter = ExpectEnter();
  alice.client->exit();
  // The server's usual answer comes after the exit and must not let her in.
  server.HandleAsUsual(enter);
  ExpectCancelledLogin();
}

TEST_F(V2ExitTest, FromTheRoomWhateverTheServerAnswers) {
  const LinkServer::Handler kAnswers[] = {[](const Request& exit) { exit.Reply(kSuccess); },
                                          [](const Request& exit) { exit.Reply(500); },
                                          [](const Request& exit) { exit.link->Close(); }};
  for (const auto& answer : kAnswers) {
    server.On(kV2RoomService, room_command::kExit, answer);
    alice.Enter(Params());
    alice.client->exit();
    alice.client->exit();
    EXPECT_EQ(alice.EventsUntil("exited"), "0 6 exited");
  }
  ExpectNoLaterLogin();
  EXPECT_EQ(server.Count(kV2RoomService, room_command::kExit), 3u);
}

TEST_F(V2ExitTest, CancelsAnEnterThatWaitsForTheRoomToBeLeft) {
  alice.Enter(Params());
  server.Ignore(kV2RoomService, room_command::kExit);
  // Room 42 has to be left first, hence the exit request. While its answer is held back, the enter
  // for 43 is still waiting, and exit() has to drop it.
  alice.StartEnter(Params(), "43");
  const Request exit = server.Expect(kV2RoomService, room_command::kExit);
  alice.client->exit();
  exit.Reply(kSuccess);
  EXPECT_EQ(alice.EventsUntil("exited"), "0 6 exited");
  ExpectNoLaterLogin();
}

TEST_F(V2ExitTest, DoesNotCancelTheEnterThatFollowsIt) {
  alice.Enter(Params());
  for (int round = 0; round < 10; ++round) {
    alice.client->exit();
    alice.StartEnter(Params());
    EXPECT_EQ(alice.EventsUntil("success"), "0 6 exited 2 3 4 5 entered success:42");
  }
}

TEST_F(V2ExitTest, AKickIsNotAnsweredWithARelogin) {
  // The second payload has no text after the reason, so no kicked event comes, yet the login still
  // ends. Without a kick, the same CloseAll() leads to "0 1", the wait for a relogin.
  const std::pair<std::string, std::string> kCases[] = {
      {Writer().U32(2).Text("bye"), "kicked:2:bye 0 6 exited"},
      {Writer().U32(2).Varint(9), "0 6 exited"}};
  for (const auto& [kick, story] : kCases) {
    alice.Enter(Params());
    server.Broadcast(kRoomNumber, room_command::kKicked, kick);
    server.CloseAll();
    EXPECT_EQ(alice.EventsUntil("exited"), story);
  }
  ExpectNoLaterLogin();
}

TEST_F(V2ExitTest, AKickBeforeTheEntryFailsTheEnter) {
  server.On(kV2RoomService, room_command::kEnter, [](const Request& enter) {
    enter.link->Push(kRoomService, room_command::kKicked, Writer().U32(1).Text(""));
    enter.link->Close();
  });
  alice.StartEnter(Params());
  // Unlike exit(), a kick does report the failure to the enter that is under way.
  EXPECT_EQ(alice.EventsUntil("exited"),
            "2 3 4 kicked:1: 0:192003 failure:192003 6:192003 exited:192003");
}

}  // namespace
}  // namespace kiv_test
