// What the room services can do beyond the reach of the C interface.
#include "core/runtime/core_timings.h"
#include "core_basics/global_config.h"
#include "core_basics/ntp_clock.h"
#include "kiv_chatroom/kiv_chatroom_service/chatroom/chatroom_service.h"
#include "kiv_chatroom/kiv_chatroom_service/chatroom/link_address.h"
#include "kiv_chatroom/kiv_chatroom_service/misc/misc_service.h"
#include "kiv_chatroom/kiv_chatroom_service/notify/notify_service.h"
#include "kiv_chatroom/kiv_chatroom_service/room_cores.h"
#include "kiv_chatroom/kiv_chatroom_service/user/user_service.h"
#include "tests/c_app/c_app_test.h"
#include "tests/support/on_release.h"

namespace kiv_test {
namespace {

namespace service = kiv_chatroom::service;
using room_command::kSendMessage;

// Reaches the services of a room directly and compares the bytes that arrive at the test server
// with what the calls should have sent.
class RoomServices : public CAppTest {
 protected:
  // The server clock outlives the library's cleanup; an earlier test may have taken its samples.
  void SetUp() override {
    // Comes before the base class starts the library, so that a login in the test meets a clock
    // without samples.
    NTPClock::GetInstance().ResetForTesting();
    CAppTest::SetUp();
  }

  // Finds the service of the given type through the core of the room, so the room has to exist
  // already.
  template <typename Service>
  static std::shared_ptr<Service> Get(int64_t room = kRoom) {
    return service::GetService<Service>(service::GetCore(room));
  }

  // The services pass different result types. The callback takes the base type they share and
  // keeps only the room and the code. It refers to the fixture and must not run after it is gone.
  auto NoteCode() {
    return [this](const service::ChatRoomCallbackBaseParam& result) {
      results.Push({result.room_id, result.code});
    };
  }
};

TEST_F(RoomServices, CloseTheRoomAndSizeItsQueue) {
  Enter();
  server.Refuse(kRoomService, room_command::kCloseRoom, 403);
  // Both requests go out before either result is read. The results come back in the order of the
  // calls: 200 for the queue and 403 for the refused closing.
  Get<service::ChatRoomService>()->QueueInit({300}, NoteCode());
  Get<service::ChatRoomService>()->CloseRoom({"bye"}, NoteCode());
  EXPECT_EQ(server.Expect(kRoomService, room_command::kQueueInit).body, Writer().U32(300).bytes());
  EXPECT_EQ(server.Expect(kRoomService, room_command::kCloseRoom).body,
            Writer().Text("bye").bytes());
  EXPECT_EQ(results.Pop().code, 200);
  EXPECT_EQ(results.Pop().code, 403);
}

TEST_F(RoomServices, KeepTheRobotsOfTheLastSynchronisation) {
  constexpr uint8_t kSyncRobots = 16;
  Enter();
  const auto users = Get<service::UserService>();
  // The id r2 appears twice. The query below returns the first of the two, with the name "n" and
  // not "second".
  server.Answer(
      kUserService, kSyncRobots, 200,
      Writer().Maps({{{4, "r1"}},
                     {{4, "r2"}, {5, "n"}, {6, "i"}, {7, "t"}, {10, "1"}, {11, "2"}, {13, "d"}},
                     {{4, "r2"}, {5, "second"}}}));
  users->SyncRobot(99, NoteCode());
  EXPECT_EQ(server.Expect(kUserService, kSyncRobots).body, Writer().U64(99).bytes());
  EXPECT_EQ(results.Pop().code, 200);
  // The returned text belongs to the caller and has to be released with free().
  char* const robot = kiv_chatroom_query_robot_by_accid_block(kRoom, "r2");
  EXPECT_EQ(robot, Styled(R"({"accid": "r2", "name": "n", "icon": "i", "intro": "t",
                              "create_timetag": 1, "update_timetag": 2, "rid": "d"})"));
  free(robot);

  server.Refuse(kUserService, kSyncRobots, 500);
  // A failed synchronisation does not leave the old list in place: GetRobots() is empty
  // afterwards.
  users->SyncRobot(0, NoteCode());
  EXPECT_EQ(results.Pop().code, 500);
  EXPECT_TRUE(users->GetRobots().empty());
}

TEST_F(RoomServices, SetTheClockStockTokensAndServeTheLogUpload) {
  // Lies far ahead of the present time in milliseconds, so the clock can only reach it through the
  // server's answer.
  constexpr uint64_t kServerTime = 4'000'000'000'000;
  // Both answers have to be in place before Enter, because the time and the first tokens are
  // fetched without a call from the test.
  server.Answer(kMiscService, misc_command::kServerTime, 200, Writer().U64(kServerTime));
  server.Answer(kMiscService, misc_command::kUploadTokens, 200, Writer().Maps({{{2, "token"}}}));
  const auto link = Enter();
  Settle();
  EXPECT_GE(NTPClock::GetInstance().GetTimestamp(), kServerTime);

  const auto misc = Get<service::MiscService>();
  base::core::Property token;
  EXPECT_EQ(misc->GetToken("kiv_default_chatroom", token),
            service::VltTokenCache::TokenResult::kOk);
  EXPECT_EQ(token.get_string(2), "token");
  // Taking the only token can cause another token request. Waiting for it and then forgetting it
  // makes sure that the request expected below is the one for "brief".
  Settle();
  server.ForgetRequests();
  misc->InitCache({{"brief", 60}}, nullptr);
  // Asks for 50 tokens, with the survival time of 60 under tag 7 and the scene under tag 8.
  EXPECT_EQ(server.Expect(kMiscService, misc_command::kUploadTokens).body,
            Writer().U32(50).Map({{7, "60"}, {8, "brief"}}).bytes());

  // Of these two pushes, one with code 500 and one without, only one is to leave a feedback line
  // in the log.
  link->Send({.service = kMiscService, .command = misc_command::kUploadLog, .code = 500});
  link->Push(kMiscService, misc_command::kUploadLog);
  // Its answer travels on the same link after the two pushes, so they have been read before the
  // log lines are counted.
  misc->CommitSDKLogUrl("url", NoteCode());
  EXPECT_EQ(server.Expect(kMiscService, misc_command::kCommitLog).body,
            Writer().Text("url").bytes());
  EXPECT_EQ(results.Pop().code, 200);
  EXPECT_EQ(CountInLog("##feedback:"), 1u);
}

TEST_F(RoomServices, AMuteAnswersWithItsRequestAndTheDurationGranted) {
  Enter();
  const auto room = Get<service::ChatRoomService>();
  Inbox<service::TempMuteParam> mutes;
  const auto mute = [&](uint64_t duration) {
    // The result has to carry the account and the notify settings of the request, since the
    // server's answer holds only a duration.
    room->TempMute({"bob", duration, {.wanted = true, .ext = "why"}},
                   [&](const service::TempMuteParam& result) { mutes.Push(result); });
    return mutes.Pop();
  };
  const auto fields = [](const service::TempMuteParam& result) {
    return std::tuple(result.code, result.account, result.duration, result.notify,
                      result.notify_ext);
  };

  // The server grants 45 of the 60 asked for, and the result reports 45. After a refusal there is
  // no granted value, and the result keeps the 60 of the request.
  server.Answer(kRoomService, room_command::kTempMute, 200, Writer().U64(45).bytes());
  EXPECT_EQ(fields(mute(60)), std::tuple(200, "bob", 45u, 1, "why"));
  server.Refuse(kRoomService, room_command::kTempMute, 404);
  EXPECT_EQ(fields(mute(60)), std::tuple(404, "bob", 60u, 1, "why"));
}

TEST_F(RoomServices, DropATokenReplyThatCannotBeReadAndKeepTheTokensOfItsScene) {
  using enum service::VltTokenCache::TokenResult;
  auto& config = *base::core::GlobalConfig::GetInstance();
  // Puts the usual timeout back when the test ends, even if it ends early. The configuration is
  // shared with later tests.
  const auto restore = OnRelease([usual = config.protocolTimeout()] {
    base::core::GlobalConfig::GetInstance()->SetProtocolTimeout(usual);
  });
  // With 20 tokens in stock, the first GetToken() asks for nothing. The second finds 19 and sends
  // the refill request whose answer is cut short.
  server.Answer(kMiscService, misc_command::kUploadTokens, 200,
                Writer().Maps(std::vector<Tags>(20, {{2, "token"}})));
  // The timings are put back right after Enter; the test counts on the room keeping those it was
  // entered with. The short check interval lets the timeout below be noticed soon.
  base::core::SetCoreTimingsForTesting({.timeout_check_ms = 10});
  Enter();
  base::core::SetCoreTimingsForTesting({});
  Settle();
  const auto misc = Get<service::MiscService>();
  base::core::Property token;

  // Shortened only now, so that the login and the first tokens still have the usual time.
  config.SetProtocolTimeout(100);
  // Announces two maps and holds one, so it cannot be read to its end.
  server.Answer(kMiscService, misc_command::kUploadTokens, 200,
                Writer().Varint(2).Map({{2, "cut"}}));
  EXPECT_EQ(misc->GetToken(base::core::kDefaultVltScene, token), kOk);
  EXPECT_EQ(misc->GetToken(base::core::kDefaultVltScene, token), kOk);  // Asks for more.
  // Sent later, so that the token request would have timed out before it.
  server.Ignore(kMiscService, misc_command::kServerTime);
  misc->GetCurrentServerTime(NoteCode());
  EXPECT_EQ(results.Pop().code, 408);
  Settle();

  // One request from the login and one refill: neither the unreadable answer nor the time that has
  // passed since has caused a third.
  EXPECT_EQ(server.Count(kMiscService, misc_command::kUploadTokens), 2u);
  EXPECT_EQ(misc->GetToken(base::core::kDefaultVltScene, token), kOk);
  EXPECT_EQ(token.get_string(2), "token");
  // The GetToken() above again found fewer than 20 tokens, which brings the third request.
  EXPECT_TRUE(
      WaitUntil([&] { return server.Count(kMiscService, misc_command::kUploadTokens) == 3; }));
}

TEST_F(RoomServices, OtherThanTheRoomsOwnSendNothingBeforeTheLogin) {
  // Keeps the room in the middle of its login, as the server never answers it.
  server.Ignore(kRoomService, room_command::kEnter);
  StartEnter();
  server.Expect(kRoomService, room_command::kEnter);
  Get<service::MiscService>()->GetCurrentServerTime(NoteCode());
  // The call fails at once with 20001, and the count below shows that nothing reached the server.
  EXPECT_EQ(results.Pop().code, 20001);
  EXPECT_EQ(server.Count(kMiscService, misc_command::kServerTime), 0u);
}

TEST_F(RoomServices, ResendAnUnacknowledgedMessageGiveUpAndStillReportLateAnswers) {
  // Resends come 30 ms apart, so the four sendings and the final 408 take little time.
  base::core::SetCoreTimingsForTesting({.resend_ms = 30});
  Enter();
  base::core::SetCoreTimingsForTesting({});
  server.Ignore(kRoomService, room_command::kSendMessage);
  kiv_chatroom_send_msg(kRoom, R"({"client_msg_id": "m1"})");
  const Request first = server.Expect(kRoomService, room_command::kSendMessage);
  EXPECT_FALSE(first.tags().contains(message_tag::kResend));
  // A resend is the same packet with the same serial and the added tag, which lets the server
  // recognise it. After three of them the message is given up.
  for (int resend = 0; resend < 3; ++resend) {
    const Request again = server.Expect(kRoomService, room_command::kSendMessage);
    EXPECT_EQ(again.serial, first.serial);
    EXPECT_EQ(TagText(again.tags(), message_tag::kResend), "1");
  }
  // The report of the timeout still carries the message as the application gave it.
  const Event ack = acks.Pop();
  EXPECT_EQ(std::pair(ack.code, ack.text), std::pair(408, Styled(R"({"client_msg_id": "m1"})")));

  // The server has the last word. Its answers still come, though the message is no longer known.
  first.Reply(200, Writer().Map({{1, "m1"}, {20, "1700000000000"}}));
  first.Reply(500);
  // The id in this report comes from tag 1 of the answer. The failure after it has no body, so its
  // id is empty.
  const Event late_success = acks.Pop();
  EXPECT_EQ(late_success.code, 200);
  EXPECT_EQ(ParseJson(late_success.text)["client_msg_id"], "m1");
  const Event late_failure = acks.Pop();
  EXPECT_EQ(std::pair(late_failure.code, late_failure.text),
            std::pair(500, Styled(R"({"client_msg_id": ""})")));
}

TEST_F(RoomServices, ResendAMessageThatTheCoreRefusedUnlessFrequencyControlDid) {
  static std::atomic<int> refusal;
  service::SetPacketFilterForTesting([](const base::core::LinkFrame& frame) {
    const bool message = frame.service_id == kRoomService && frame.command_id == kSendMessage;
    // The exchange puts 200 back, so each refusal applies to one message and its resend passes.
    return message ? refusal.exchange(200) : 200;
  });
  // Long enough for an answer to come before the next resend.
  base::core::SetCoreTimingsForTesting({.resend_ms = 200});
  Enter();
  base::core::SetCoreTimingsForTesting({});
  // Both refusals are reported at once with their code, but only the message refused with 415 is
  // kept for sending again. The one with 416 is dropped.
  for (const int code : {416, 415}) {
    refusal = code;
    const std::string id = "refused-" + std::to_string(code);
    kiv_chatroom_send_msg(kRoom, (R"({"client_msg_id": ")" + id + "\"}").c_str());
    const Event ack = acks.Pop();
    EXPECT_EQ(std::pair(ack.code, ack.text),
              std::pair(code, Styled(R"({"client_msg_id": ")" + id + "\"}")));
  }
  service::SetPacketFilterForTesting(nullptr);

  // Had the message that frequency control refused been kept, it would have gone out first.
  const Tags resent = server.Expect(kRoomService, kSendMessage).tags();
  EXPECT_EQ(TagText(resent, message_tag::kClientId), "refused-415");
  EXPECT_EQ(TagText(resent, message_tag::kResend), "1");
  const Event ack = acks.Pop();
  EXPECT_EQ(ack.code, 200);
  EXPECT_EQ(ParseJson(ack.text)["client_msg_id"], "refused-415");
  Settle();
  // Exactly one message has reached the server: the resent one, and it went out once.
  EXPECT_EQ(server.Count(kRoomService, kSendMessage), 1u);
}

TEST_F(RoomServices, DeliverNothingToARoomThatIsNotLoggedIn) {
  server.Ignore(kRoomService, room_command::kEnter);
  StartEnter();
  const Request login = server.Expect(kRoomService, room_command::kEnter);
  // These arrive before the login is answered. The room drops them and does not keep them for
  // later.
  login.link->Push(kRoomService, room_command::kMessage, Writer().Map({{1, "early"}}));
  login.link->Push(kRoomService, room_command::kSendMessage, Writer().Map({{1, "early"}}));
  server.HandleAsUsual(login);
  // The login answer follows the pushes on the same link, so by its last step they have been
  // handled.
  enters.Take(3);
  EXPECT_TRUE(messages.empty() && acks.empty());
}

TEST(LinkAddresses, SplitIntoHostAndPort) {
  // A port that is out of range or negative becomes 0 while the host is still set. Without a port
  // or without a host, both outputs keep what they held, here "before" and 1. The brackets of an
  // IPv6 address are removed, and its inner colons do not count as the separator.
  const std::tuple<const char*, const char*, uint16_t> cases[] = {
      {"10.0.0.1:8080", "10.0.0.1", 8080},
      {"[::1]:8080", "::1", 8080},
      {"[fe80::80]:80", "fe80::80", 80},
      {"10.0.0.1:70000", "10.0.0.1", 0},
      {"[::1]:-80", "::1", 0},
      {"no-port", "before", 1},
      {":80", "before", 1},
      {"", "before", 1}};
  for (const auto& [address, expected_host, expected_port] : cases) {
    std::string host = "before";
    uint16_t port = 1;
    service::ParseLinkAddress(address, host, port);
    EXPECT_EQ(std::tuple(host, port), std::tuple(expected_host, expected_port)) << address;
  }
}

TEST(NotifyFrame, WritesItsInnerHeaderWithoutLengthOrKey) {
  base::core::NotifyFrame frame;
  frame.message_id = 7;
  frame.inner = {13, 6};
  frame.inner.serial = 9;
  // With this flag the header ends in a result code. The test sets none, so the default of 200 is
  // written.
  frame.inner.tag = base::core::LinkFrame::kHasResultCode;
  EXPECT_EQ(kbase::MarshalToString(frame),
            Writer().U64(7).U8(0).U8(13).U8(6).U16(9).U8(2).U16(200).bytes());
}

}  // namespace
}  // namespace kiv_test
