/*
 * Drives the entry into a chat room from the parameters to the final status, mostly by comparing
 * the whole sequence of events as one string. A plain number there is a status, "0:192001" is a
 * status with its error, and "success:42" or "failure:192001" is the outcome of the call.
 * StartEnter only begins an entry, so the tests can block the server, the callbacks or a provider
 * and interfere before the end; Enter also hands back the result. Server handlers stay replaced
 * until Restore or another On, which is why some tests put them back midway.
 */
#include <functional>

#include "tests/e2e/v2/fixture.h"

namespace kiv_test {
namespace {

using testing::AllOf;
using testing::Contains;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsSupersetOf;
using testing::Key;
using testing::MatchesRegex;
using testing::Not;
using testing::Pair;
using testing::SizeIs;
using EnterParams = v2::V2KIVChatroomEnterParams;
using Credential = kstd::optional<kstd::string>;

class V2EnterTest : public V2Test {};

TEST_F(V2EnterTest, GoesThroughItsStatusesOnOneThread) {
  server.MergeRoomInfo(kRoomNumber, {{room_tag::kName, "Lobby"}});
  Inbox<std::string> names_on_entry;
  Instance alice;
  v2::V2KIVChatroomClientListener reader;
  reader.onChatroomStatus = [&](uint32_t status, auto) {
    // Asks for the room from inside the callback, which proves that the information is already in
    // place when status 5 is announced and not only after the entry has succeeded.
    if (status == 5) names_on_entry.Push(alice.client->getChatroomInfo().roomName.c_str());
  };
  alice.client->addChatroomClientListener(reader);

  alice.StartEnter(Params());
  EXPECT_EQ(alice.EventsUntil("success"), "2 3 4 5 entered success:42");
  // The callbacks share a single thread, and it is not the one that called enter.
  EXPECT_THAT(alice.event_threads(), AllOf(SizeIs(1), Not(Contains(std::this_thread::get_id()))));
  EXPECT_EQ(names_on_entry.Pop(), "Lobby");
  const auto result = alice.results.Pop();
  EXPECT_EQ(result.chatroom.roomName, "Lobby");
  EXPECT_EQ(result.selfMember.accountId, "alice");
  EXPECT_EQ(result.selfMember.memberRole, v2::V2KIV_CHATROOM_MEMBER_ROLE_CREATOR);
  server.Expect(kMiscService, misc_command::kServerTime);
}

TEST_F(V2EnterTest, SendsItsParametersAndOnlyThoseThatAreSet) {
  Instance alice;
  alice.Enter(Params());
  const Login plain = ReadLogin(ExpectEnter());
  // ElementsAre admits no further tags, so a parameter that was not set but sent anyway, even as
  // an empty text, fails here. The client's map is checked for the listed tags only.
  EXPECT_THAT(plain.login,
              ElementsAre(Pair(1, kV2AppKey), Pair(2, "alice"), Pair(3, SizeIs(32)), Pair(5, "42"),
                          Pair(38, "0"), Pair(40, ""), Pair(41, "0"), Pair(50, "1")));
  EXPECT_THAT(plain.client, IsSupersetOf(Tags{{3, "4"},
                                              {6, "101000"},
                                              {7, "platinum"},
                                              {9, "1"},
                                              {13, plain.login.at(3)},
                                              {18, kV2AppKey},
                                              {19, "alice"},
                                              {40, "10.10.0"},
                                              {41, "0"},
                                              {115, "0"},
                                              {50, "1"},
                                              {1000, kV2Token}}));
  EXPECT_THAT(plain.client, AllOf(Not(Contains(Key(39))), Not(Contains(Key(116)))));

  EnterParams params = Params();
  // An empty token is allowed with this kind of login, while the default kind refuses it.
  params.token = "";
  params.roomNick = "Al";
  // Set but empty differs from not set: tag 21 must be sent with an empty text.
  params.roomAvatar = "";
  params.serverExtension = "kept";
  params.notificationExtension = "told";
  params.tagConfig = {{"a", "b\""}, "targets"};
  // The zero is a real coordinate and must arrive as "0.000000" instead of counting as missing.
  params.locationConfig = {{{1.5, -2.0, 0.0}, 10.0}};
  params.antispamConfig.antispamBusinessId = "rules";
  params.loginOption.authType = v2::V2KIV_LOGIN_AUTH_TYPE_LOGIN_EXTENSION;
  params.loginOption.routeConfig = {false, "staging"};
  // The room comes by value and may be changed: "12abc" += "alice" gives the "12abcalice" expected
  // in tags 42 and 116.
  params.loginOption.loginExtensionProvider = [](kstd::string room, const kstd::string& account) {
    return Credential(room += account);
  };
  // Only the start of the room id has to be a number: std::stoull reads 12 and stops at "a". The
  // id is still sent whole, in tag 5.
  alice.Enter(params, "12abc");
  const Login full = ReadLogin(ExpectEnter());
  EXPECT_THAT(full.login, IsSupersetOf(Tags{{5, "12abc"},
                                            {20, "Al"},
                                            {21, ""},
                                            {22, "kept"},
                                            {23, "told"},
                                            {39, R"(["a","b\""])"},
                                            {40, "targets"},
                                            {41, "2"},
                                            {42, "12abcalice"},
                                            {43, "1.500000"},
                                            {44, "-2.000000"},
                                            {45, "0.000000"},
                                            {46, "10.000000"},
                                            {47, "rules"},
                                            {49, "staging"},
                                            {50, "0"}}));
  EXPECT_THAT(
      full.client,
      IsSupersetOf(Tags{{115, "2"}, {116, "12abcalice"}, {49, "staging"}, {50, "0"}, {1000, ""}}));
}

TEST_F(V2EnterTest, MakesUpAnAnonymousMember) {
  // Neither an empty account nor an empty token is refused in anonymous mode. The account is made
  // up, and the nick, which is not set, takes the same value.
  EnterParams params = Params("");
  params.token = "";
  params.anonymousMode = true;
  Instance guest;
  const auto member = guest.Enter(params).selfMember;
  EXPECT_THAT(member.accountId.c_str(), MatchesRegex("kivanon_[-0-9a-f]{36}"));
  EXPECT_EQ(*member.roomNick, member.accountId);
}

TEST_F(V2EnterTest, RefusesBadArgumentsAndAddressesWithoutConnecting) {
  using Change = std::function<void(EnterParams&)>;
  const Change none = [](EnterParams&) {};
  const auto links = [&](const std::vector<std::string>& addresses) -> Change {
    // Copies the addresses, because the change runs long after the temporary list it was made from
    // is gone.
    return [=](EnterParams& p) { p.linkProvider = ProvideLinks(addresses); };
  };
  constexpr char kCheck[] = "api assert expression";
  // Each row breaks one thing in otherwise good parameters. Bad arguments give 191004, with the
  // failed condition or the parser's complaint as the detail; a provider that throws or gives no
  // usable address gives 191003. The room of twenty nines passes the check for emptiness but
  // exceeds 18446744073709551615, the largest 64-bit value. Port 65536 is one above the highest.
  const struct {
    const char* room;
    Change change;
    uint32_t code;
    const char* key;
    std::string detail;
  } kCases[] = {
      {"", none, 191004, kCheck, "!roomId.empty()"},
      {"abc", none, 191004, "reason", "invalid stoull argument"},
      {"99999999999999999999", none, 191004, "reason", "stoull argument out of range"},
      {"1", [](auto& p) { p.loginOption.authType = 1; }, 191004, kCheck,
       "enterParams.loginOption.tokenProvider"},
      {"1", [](auto& p) { p.accountId = ""; }, 191004, kCheck, "!enterParams.accountId.empty()"},
      {"1", [](auto& p) { p.token = ""; }, 191004, kCheck, "!enterParams.token.empty()"},
      {"1", [](auto& p) { p.roomNick = ""; }, 191004, kCheck, "!enterParams.roomNick->empty()"},
      {"1",
       [](EnterParams& p) {
         p.locationConfig = {{{1.0, 2.0, 3.0}, {}}};
       },
       191004, kCheck,
       "enterParams.locationConfig->distance && enterParams.locationConfig->locationInfo.x && "
       "enterParams.locationConfig->locationInfo.y && enterParams.locationConfig->locationInfo.z"},
      {"1", [](auto& p) { p.linkProvider = nullptr; }, 191004, "linkProvider", "null"},
      {"1",
       [](auto& p) { p.linkProvider = [](auto, auto) -> kstd::vector<kstd::string> { throw 7; }; },
       191003, "callback", "linkProvider"},
      {"1", links({}), 191003, "linkAddresses", "empty"},
      {"1", links({"a:80x", "b"}), 191003, "linkAddresses", R"(["a:80x","b"])"},
      {"1", links({":80"}), 191003, "linkAddresses", R"([":80"])"},
      {"1", links({"a:"}), 191003, "linkAddresses", R"(["a:"])"},
      {"1", links({"a:65536"}), 191003, "linkAddresses", R"(["a:65536"])"},
      {"1", links({"[::]:80"}), 191003, "linkAddresses", R"(["[::]:80"])"},
  };
  Instance alice;
  for (const auto& [room, change, code, key, detail] : kCases) {
    SCOPED_TRACE(detail);
    // Starts afresh for each row, so that no change carries over to the next.
    EnterParams params = Params();
    change(params);
    alice.StartEnter(params, room);
    EXPECT_EQ(alice.events.Pop(), "failure:" + std::to_string(code));
    EXPECT_EQ(Detail(alice.errors.Pop(), key), detail);
  }
  // Every row must fail before any network use, and its error still arrives on the callback thread
  // and not inside the call.
  EXPECT_EQ(server.connection_count(), 0u);
  EXPECT_THAT(alice.event_threads(), Not(Contains(std::this_thread::get_id())));
}

TEST_F(V2EnterTest, TriesEachAddressOnce) {
  const DeadPort first, second;
  EnterParams params = Params();
  params.linkProvider = ProvideLinks({first.link_address(), second.link_address()});
  Instance alice;
  alice.StartEnter(params);
  // Each dead address costs one "2 0:192001". The call itself fails once, after the last address,
  // and only then does status 6 follow.
  EXPECT_EQ(alice.EventsUntil("6"), "2 0:192001 2 0:192001 failure:192001 6:192001");

  params.linkProvider = ProvideLinks({first.link_address(), server.address()});
  alice.StartEnter(params);
  // The failed first address shows up as a status only; the call has no failure, because the
  // second address works.
  EXPECT_EQ(alice.EventsUntil("success"), "2 0:192001 2 3 4 5 entered success:42");
}

TEST_F(V2EnterTest, AFinalRefusalSurvivesTheCloseWhileTheCallbackThreadIsBusy) {
  server.On(kV2RoomService, room_command::kEnter, [](const Request& request) {
    // 1838 is reported as 102302. The close comes right behind it and would by itself be reported
    // as 192003, so the order of these two calls is the point of the test.
    request.Reply(1838);
    request.link->Close();
  });
  EnterParams params = Params();
  // The same address twice offers a second try, which a final refusal must not use: the server
  // sees one connection.
  params.linkProvider = ProvideLinks({server.address(), server.address()});
  Instance alice;
  Gate busy;
  alice.client->addChatroomClientListener(
      {[wait = busy.Passage()](auto, auto) { wait(); }, {}, {}, {}});

  alice.StartEnter(params);
  // The first callback is stuck at the gate, so this line shows that the library has dealt with
  // both the refusal and the close before any event is passed on.
  ASSERT_TRUE(WaitForLog("status: exited"));
  busy.Open();
  EXPECT_EQ(alice.EventsUntil("6"), "2 3 4 0:102302 failure:102302 6:102302");
  const v2::V2KIVError error = alice.errors.Pop();
  EXPECT_EQ(error.desc, "invalid token");
  EXPECT_EQ(Detail(error, "serviceID") + "," + Detail(error, "commandID"), "36,2");
  EXPECT_EQ(server.connection_count(), 1u);
}

TEST_F(V2EnterTest, FailsOnceForEveryBadEndOfTheRequest) {
  // A success without the expected content gives 190001 and a closed link 192003. Of the server's
  // codes, 7572 is translated to 113404, while 399 is passed on as it is.
  const std::pair<LinkServer::Handler, std::string> kCases[] = {
      {[](const Request& r) { r.Reply(kSuccess, Writer().Map({})); }, "190001"},
      {[](const Request& r) { r.link->Close(); }, "192003"},
      {[](const Request& r) { r.Reply(7572); }, "113404"},
      {[](const Request& r) { r.Reply(399); }, "399"},
  };
  Instance alice;
  for (const auto& [handler, code] : kCases) {
    server.On(kV2RoomService, room_command::kEnter, handler);
    alice.StartEnter(Params());
    EXPECT_EQ(alice.EventsUntil("6"), "2 3 4 0:" + code + " failure:" + code + " 6:" + code);
  }
}

TEST_F(V2EnterTest, AProviderThatGivesNothingOrThrowsFailsTheAttempt) {
  const v2::V2KIVChatroomCredentialProvider nothing = [](auto, auto) { return Credential(); };
  const v2::V2KIVChatroomCredentialProvider empty = [](auto, auto) { return Credential(""); };
  const v2::V2KIVChatroomCredentialProvider throws = [](auto, auto) -> Credential {
    throw std::runtime_error("no vault");
  };
  // The last row uses a static token, but its extension provider is still called, so a throw there
  // fails the attempt. The same provider may return nothing, as the entry after the loop shows.
  const std::pair<v2::V2KIVChatroomLoginOption, const char*> kCases[] = {
      {{1, nothing, {}, {}}, "tokenProvider"},
      {{1, empty, {}, {}}, "tokenProvider"},
      {{1, throws, {}, {}}, "tokenProvider"},
      {{2, {}, nothing, {}}, "loginExtensionProvider"},
      {{0, {}, throws, {}}, "loginExtensionProvider"},
  };
  Instance alice;
  EnterParams params = Params();
  for (const auto& [login_option, provider] : kCases) {
    params.loginOption = login_option;
    alice.StartEnter(params);
    // The connection gets as far as status 3 before the provider is asked, and the enter request
    // is never sent.
    EXPECT_EQ(alice.EventsUntil("6"), "2 3 0:191003 failure:191003 6:191003");
    EXPECT_EQ(Detail(alice.errors.Pop(), "callback"), provider);
  }
  EXPECT_EQ(server.Count(kV2RoomService, room_command::kEnter), 0u);

  // A static token needs neither provider's answer.
  params.loginOption = {0, throws, nothing, {}};
  alice.Enter(params);
}

TEST_F(V2SdkTest, EnterGivesUpWhenItsTimeIsUsedUp) {
  // Has to be set before Init, which is why the test uses the fixture that leaves that call to it.
  option.linkOption.linkTimeout = 500;
  Init();
  server.Ignore(kV2RoomService, room_command::kEnter);
  EnterParams params = Params();
  // Below the link timeout, so it is raised to 500, as the log line confirms.
  params.timeout = 1;
  params.linkProvider = ProvideLinks(std::vector(9, server.address()));
  Instance alice;
  alice.StartEnter(params);
  // Only the end is compared, since the number of attempts that fit into the time depends on the
  // machine.
  EXPECT_THAT(alice.EventsUntil("6"), testing::EndsWith("failure:191005 6:191005"));
  EXPECT_THAT(Log(), HasSubstr("timeout 1 is too small, set to link timeout 500"));
}

TEST_F(V2EnterTest, ALaterEnterTakesThePlaceOfOneUnderWay) {
  server.Ignore(kV2RoomService, room_command::kEnter);
  Instance alice;
  alice.StartEnter(Params());
  // The first request must have arrived before the handler is restored; otherwise it could be
  // answered and the first entry might succeed.
  const Request abandoned = ExpectEnter();
  server.Restore(kV2RoomService, room_command::kEnter);

  alice.StartEnter(Params(), "43");
  // The abandoned entry ends with a failure of its own, but without the statuses 0 and 6, and the
  // new one begins again at 2.
  EXPECT_EQ(alice.EventsUntil("success"), "2 3 4 failure:191002 2 3 4 5 entered success:43");
  EXPECT_TRUE(abandoned.link->WaitClosed());
}

TEST_F(V2EnterTest, OtherParametersLeaveTheRoomFirst) {
  Inbox<std::string> asked;
  EnterParams params = Params();
  params.linkProvider = [&](const kstd::string& room, const kstd::string& account) {
    asked.Push(std::string(room.view()) + "/" + account.c_str());
    return kstd::vector<kstd::string>{server.address()};
  };
  Instance alice;
  alice.Enter(params);
  server.Ignore(kV2RoomService, room_command::kExit);

  // The third enter overtakes the second while both wait for the room to be left.
  alice.StartEnter(params, "43");
  // The exit request shows that the second entry is under way and waiting, as its reply is
  // withheld.
  const Request exit = server.Expect(kV2RoomService, room_command::kExit);
  alice.StartEnter(params, "44");
  // The overtaken entry fails at once, while the exit is still unanswered.
  EXPECT_EQ(alice.events.Pop(), "failure:191002");
  server.Restore(kV2RoomService, room_command::kExit);
  exit.Reply(kSuccess);
  EXPECT_EQ(alice.EventsUntil("success"), "0 6 exited 2 3 4 5 entered success:44");
  // The addresses for room 43 were asked for although no connection to it was made: the provider
  // is called before the old room has been left.
  EXPECT_THAT(asked.Drain(), ElementsAre("42/alice", "43/alice", "44/alice"));
  EXPECT_EQ(alice.client->getChatroomInfo().roomId, "44");
}

}  // namespace
}  // namespace kiv_test
