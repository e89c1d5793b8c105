/*
 * Follows requests from sending to their one outcome, be it a reply, a time-out, the loss of the
 * link or a local refusal. The recording service shows how the core classed what it delivered:
 * outcomes gets what belongs to a waiting request, packets gets the rest. Further tests cover the
 * resend queue, whose requests are cancelled by serial or given up through the streaming callback.
 * FrequencyController is also tested alone, with a clock that the test moves by hand.
 */
#include <set>
#include <thread>

#include "core/runtime/frequency_controller.h"
#include "core/runtime/resendable_request.h"
#include "core_basics/global_config.h"
#include "extension/exception.h"
#include "tests/core/runtime/test_core.h"

namespace base::core {
namespace {

using kiv_test::kMiscService;
using testing::ElementsAre;

using Requests = CoreTest;

// A body that can be packed again for each resend. The text goes out without a length of its own,
// so a received body can be compared with it directly.
struct TextBody : kbase::Voidmable {
  explicit TextBody(std::string body) : text(std::move(body)) {}
  void marshal(kbase::Pack& pack) const override { pack.push(text); }
  std::string text;
};

// The send has to come first, because it writes the serial into the frame that the resendable
// request then keeps. That request owns its body, hence the second TextBody.
uint16_t SendResendable(TestCore& core, const std::string& text, int32_t times) {
  LinkFrame frame(kRoomService, kSend);
  core->SendPacket(frame, TextBody(text));
  core->AddResendableRequest(
      std::make_unique<ResendableRequest>(frame, std::make_unique<TextBody>(text), times));
  return frame.serial;
}

// The callback keeps a reference to given_up, so callers declare the inbox before the core and it
// is destroyed after it.
void RecordGivenUp(TestCore& core, kiv_test::Inbox<std::vector<uint16_t>>& given_up) {
  core->SetStreamingPacketCallback([&](IAsynCallbackParam* record) {
    EXPECT_TRUE(core->IsOnCoreThread());
    // Calls back into the queue from its own callback, which would hang if a plain mutex were held
    // here. Serials start at 1, so 0 removes nothing.
    core->RemoveResendableRequest(0);  // The queue is not locked.
    given_up.Push(dynamic_cast<ResendTimeoutCoreCallbackParam&>(*record).serials);
  });
}

TEST_F(Requests, TheSerialAfter65535Is1) {
  TestCore core;
  // Set by hand, so that sending passes the login check without a server.
  core->SetLoginStatus(login_status::kLoggedIn);
  LinkFrame frame(kRoomService, kAsk);
  for (int serial = 1; serial <= 65535; ++serial) {
    ASSERT_EQ(core->SendPacket(frame, kbase::Voidmable()), serial);
  }
  // A 16-bit counter would go from 65535 to 0, the serial that pushes carry, so the core has to
  // skip it.
  EXPECT_EQ(core->SendPacket(frame, kbase::Voidmable()), 1);
}

TEST_F(Requests, RepliesFindTheirRequestsInAnyOrder) {
  TestCore core;
  core.LogIn(server);
  kiv_test::Inbox<std::string> seen;
  core->SetPacketHandler(
      [&](const LinkFrame&, const kbase::Unpack& body, const CoreCallback& kept) {
        body.pop_uint8();  // A handler that declines spoils nothing for the next.
        seen.Push(kbase::any_cast<std::string>(kept.request_data));
        return false;
      });
  core->SetReplyObserver([&](const LinkFrame&, const std::string& sent, const kbase::Unpack& body) {
    seen.Push(sent + ">" + std::string(body.bytes()));
  });
  for (const std::string name : {"a", "b"}) {
    LinkFrame frame(kRoomService, kAsk);
    core->SendWaitablePacket(frame, TextBody(name), {{}, "data " + name}, 0);
  }

  // The first request is held while the second is answered, which makes the replies arrive in
  // reverse order.
  const auto first = server.Expect(kRoomService, kAsk);
  server.Expect(kRoomService, kAsk).Reply(403, "B");
  first.Reply(200, "A");
  // Each reply passes the handler and then the observer. The B in "b>B" is the byte that the
  // handler had already popped, so the observer reads from the start again.
  EXPECT_THAT(seen.Take(4), ElementsAre("data b", "b>B", "data a", "a>A"));
  const Delivery refused = core.room->outcomes.Pop();
  EXPECT_EQ(refused.frame.result_code, 403u);
  EXPECT_EQ(refused.body, "B");
  EXPECT_TRUE(refused.on_core_thread);
  EXPECT_TRUE(core.room->packets.empty());
}

TEST_F(Requests, AReplyMatchesBySerialAndServiceButNotByCommand) {
  TestCore core;
  const auto link = core.LogIn(server);
  const auto misc = std::make_shared<RecordingService>(kMiscService);
  core->RegisterService(misc);
  const uint16_t serial = core.Ask(kAsk);

  // Same serial but another service: this reaches misc as a plain packet, and the room's request
  // goes on waiting.
  link->Send({.service = kMiscService, .command = kAsk, .serial = serial});
  EXPECT_EQ(misc->packets.Pop().frame.serial, serial);
  // The first of the two answers the request and is delivered under the request's command, kAsk.
  // The second finds nothing waiting and keeps its 99.
  for (int i = 0; i < 2; ++i)
    link->Send({.service = kRoomService, .command = 99, .serial = serial});
  EXPECT_EQ(core.room->outcomes.Pop().frame.command_id, kAsk);
  EXPECT_EQ(core.room->packets.Pop().frame.command_id, 99) << "The repeat finds no request";
}

TEST_F(Requests, AnInterimReplyLeavesItsRequestWaiting) {
  TestCore core;
  const auto link = core.LogIn(server);
  const auto service = std::make_shared<RecordingService>(21);
  core->RegisterService(service);
  LinkFrame frame(21, 4);
  core->SendWaitablePacket(frame, kbase::Voidmable(), {}, 0);

  // Command 113 is delivered as an outcome without using up the request, so the request's own
  // command 4 still finds it waiting.
  for (const uint8_t command : {113, 4}) {
    link->Send({.service = 21, .command = command, .serial = frame.serial});
    EXPECT_EQ(service->outcomes.Pop().frame.command_id, command);
  }
}

TEST_F(Requests, AnUnansweredRequestGets408Once) {
  TestCore core;
  const auto link = core.LogIn(server);
  // This long wait is registered first and must neither delay the shorter one behind it nor end
  // with it.
  core.Ask(kSend, /*timeout_ms=*/600'000);
  // A request sent with a time-out of 0 takes this value, here 40 ms.
  GlobalConfig::GetInstance()->SetProtocolTimeout(40);
  const uint16_t serial = core.Ask(kAsk);

  const Delivery timeout = core.room->outcomes.Pop();
  EXPECT_EQ(timeout.frame.serial, serial);
  EXPECT_EQ(timeout.frame.result_code, 408u);
  EXPECT_EQ(timeout.frame.key, "alice");
  EXPECT_TRUE(timeout.on_core_thread);

  // The server had the request all along; it is answered only now, after the 408 has been
  // delivered.
  server.Expect(kRoomService, kAsk).Reply(200);
  EXPECT_EQ(core.room->packets.Pop().frame.serial, serial) << "The late reply is a mere packet";
  core.AwaitTimeoutCheck();
  EXPECT_TRUE(core.room->outcomes.empty());
}

TEST_F(Requests, AReplyThatCannotBeReadLeavesTheAnswerToTheTimeout) {
  TestCore core;
  core.LogIn(server);
  kiv_test::Inbox<uint32_t> codes;
  core->SetTimeoutCode(192004);
  core->SetPacketHandler([&](const LinkFrame& frame, const kbase::Unpack& body, const auto&) {
    if (frame.command_id != kAsk) return false;
    codes.Push(frame.result_code);
    // The reply "x" has one byte and pop_uint64 needs eight, so this throws. The request has to
    // survive that, or the time-out's 192004 would never come.
    return body.pop_uint64() != 0;
  });

  // In one task, so that the reply is sure to come before the time-out.
  core->PostTask([&] {
    LinkFrame reply(kRoomService, kAsk);
    reply.serial = core.Ask(kAsk, /*timeout_ms=*/1);
    core->MatchWaitingRequest(reply, kbase::Unpack("x"));
  });
  EXPECT_THAT(codes.Take(2), ElementsAre(200, 192004));
  core.AwaitTimeoutCheck();
  EXPECT_TRUE(codes.empty());
  EXPECT_TRUE(log.Has("errcode: 5005, error msg: pop_uint64"));
}

TEST_F(Requests, ABodyThatCannotBePackedThrowsAndLeavesNothingWaiting) {
  struct Broken : kbase::Voidmable {
    void marshal(kbase::Pack&) const override { throw kbase::KException("broken", 1); }
  };
  TestCore core;
  core.LogIn(server);
  LinkFrame frame(kRoomService, kAsk);
  EXPECT_THROW(core->SendWaitablePacket(frame, Broken(), {}, 1), kbase::KException);
  // Had the request been registered before its body was packed, its 1 ms would run out by this
  // check and produce an outcome.
  core.AwaitTimeoutCheck();
  EXPECT_TRUE(core.room->outcomes.empty());
}

TEST_F(Requests, BeforeLoginOnlyTheLoginServiceMaySend) {
  TestCore core;
  const auto misc = std::make_shared<RecordingService>(kMiscService);
  core->RegisterService(misc);
  core.Connect(server.port());

  LinkFrame frame(kMiscService, 23);
  core->SendPacket(frame, kbase::Voidmable());
  // Drain does not wait, so the refusal must have been delivered before SendPacket returned. A
  // plain packet is refused through packets, a waitable one below through outcomes.
  const Delivery refused = misc->packets.Drain().at(0);
  EXPECT_EQ(refused.frame.result_code, 20001u);
  EXPECT_EQ(refused.frame.key, "alice");
  core->SetNotLoggedInCode(192003);
  core->SendWaitablePacket(frame, kbase::Voidmable(), {}, 0);
  EXPECT_EQ(misc->outcomes.Drain().at(0).frame.result_code, 192003u);

  core.Ask(kLogin);
  server.Expect(kRoomService, kLogin);
  // Counts the login alone, so neither refused packet went out.
  EXPECT_EQ(server.Count(), 1u);
}

TEST_F(Requests, TheOwnersFilterDecidesInsteadAndItsTimeoutCodeIsSilent) {
  CoreOwnerCallbacks callbacks;
  // Command 8 yields 408 and command 3 yields 403. As 408 is the time-out code, the first request
  // ends without an outcome and only the 403 is delivered.
  callbacks.packet_filter = [](auto, const LinkFrame& frame) { return 400 + frame.command_id; };
  TestCore core(1, CoreLine::kRoom, callbacks);
  core->SetLoginStatus(login_status::kLoggedIn);

  core.Ask(8);
  core.Ask(3);
  const auto outcomes = core.room->outcomes.Drain();
  ASSERT_EQ(outcomes.size(), 1u);
  EXPECT_EQ(outcomes[0].frame.result_code, 403u);
}

TEST_F(Requests, After416ThatCommandIsRefusedLocallyWhileOthersPass) {
  TestCore core;
  core.LogIn(server);
  // The first eight bytes tell how long to wait. They are taken off before delivery, so the
  // service sees just "rest".
  server.Answer(kRoomService, kSend, 416, kiv_test::Writer().U64(600'000).Raw("rest"));
  // Five bytes are too few to hold a wait, so the body stays whole and the next kAsk is sent as
  // usual.
  server.Answer(kRoomService, kAsk, 416, "short");
  core.Ask(kSend);
  EXPECT_EQ(core.room->outcomes.Pop().body, "rest");

  core.Ask(kSend);
  EXPECT_EQ(core.room->outcomes.Drain().at(0).frame.result_code, 416u);
  for (int i = 0; i < 2; ++i) {
    core.Ask(kAsk);
    EXPECT_EQ(core.room->outcomes.Pop().body, "short") << "An answer without a wait records none";
  }
  EXPECT_EQ(server.Count(kRoomService, kSend), 1u);
}

TEST(FrequencyController, AWaitLastsExactlyAsLongAsTheLastAnswerSaid) {
  uint64_t now = 1'000'000;
  FrequencyController controller([&] { return now; });
  LinkFrame frame(kRoomService, kSend);
  const auto answer = [&](uint32_t code, uint64_t wait) {
    frame.result_code = code;
    return controller.CheckReceivedPacket(frame,
                                          kbase::Unpack(kiv_test::Writer().U64(wait).bytes()));
  };

  // The same body under 200 starts no wait; the result code decides.
  EXPECT_FALSE(answer(200, 5000));
  EXPECT_TRUE(controller.CheckSendPacket(frame));
  EXPECT_TRUE(answer(416, 9000));
  now += 100;
  // The later answer replaces the longer wait. Counted from the first 416, the end moves from 9000
  // to 100 + 5000 = 5100.
  EXPECT_TRUE(answer(416, 5000));
  now += 5000;
  // At exactly 5100 the command is still refused; it passes at 5101.
  EXPECT_FALSE(controller.CheckSendPacket(frame));
  now += 1;
  EXPECT_TRUE(controller.CheckSendPacket(frame));

  answer(416, 5000);
  now -= 1;
  EXPECT_TRUE(controller.CheckSendPacket(frame)) << "A clock that is set back ends the wait";
  // Back at the moment when the wait began, the command still passes, so the wait was deleted and
  // not merely skipped.
  now += 1;
  EXPECT_TRUE(controller.CheckSendPacket(frame));
}

TEST_F(Requests, AnUnacknowledgedRequestIsResentWithItsSerialAndThenGivenUp) {
  kiv_test::Inbox<std::vector<uint16_t>> given_up;
  TestCore core;
  core.LogIn(server);
  RecordGivenUp(core, given_up);

  const std::string text(5000, 'x');  // Travels compressed.
  const uint16_t serial = SendResendable(core, text, kMessageResendTimes);
  EXPECT_THAT(given_up.Pop(), ElementsAre(serial));
  // One original and kMessageResendTimes resends, all with the same serial and body.
  for (int i = 0; i < 1 + kMessageResendTimes; ++i) {
    const auto sent = server.Expect(kRoomService, kSend);
    EXPECT_EQ(sent.serial, serial);
    EXPECT_EQ(sent.body, text);
  }
  // A marker: once the server has this later request, earlier sends have arrived too and the count
  // is final.
  core.Ask(kAsk);
  server.Expect(kRoomService, kAsk);
  EXPECT_EQ(server.Count(kRoomService, kSend), 1u + kMessageResendTimes);
}

TEST_F(Requests, AnyPacketOfItsSerialCancelsAResend) {
  // With resends this far apart the timer cannot give anything up during the test, so the report
  // must come from the clearing.
  SetCoreTimingsForTesting({.resend_ms = 600'000});
  kiv_test::Inbox<std::vector<uint16_t>> given_up;
  TestCore core;
  const auto link = core.LogIn(server);
  RecordGivenUp(core, given_up);
  const uint16_t answered = SendResendable(core, "a", 1);
  const uint16_t unanswered = SendResendable(core, "b", 1);

  // A push command under the request's serial, to show that the serial alone cancels the resend.
  link->Send({.service = kRoomService, .command = kPush, .serial = answered});
  core.room->packets.Pop();
  core->ClearResendableRequests();
  core->ClearResendableRequests();
  EXPECT_THAT(given_up.Pop(), ElementsAre(unanswered));
}

TEST_F(Requests, AResendNeverTakesTheLoginsPlaceInTheHandshake) {
  kiv_test::Inbox<std::vector<uint16_t>> given_up;
  TestCore core;
  RecordGivenUp(core, given_up);
  core.Connect(server.port());
  core->AddResendableRequest(std::make_unique<ResendableRequest>(
      LinkFrame(kRoomService, kSend), std::make_unique<TextBody>("left over"), 2));

  // Waits until both resends are used up while the core is still logging in; the server must then
  // see the login as its first packet.
  given_up.Pop();
  core.Ask(kLogin);
  server.Expect(kRoomService, kLogin);
  EXPECT_EQ(server.Count(), 1u);
}

TEST_F(Requests, EveryRequestIsAnsweredOnceThoughRepliesTimeoutsAndLinkLossRace) {
  constexpr size_t kThreads = 3;
  constexpr size_t kRequestsEach = 300;
  TestCore core;
  core.LogIn(server);
  // Even serials get a reply; odd ones have to end by time-out or by the loss of the link.
  server.On(kRoomService, kAsk, [](const kiv_test::Request& request) {
    if (request.serial % 2 == 0) request.Reply(200);
  });

  std::vector<std::jthread> senders(kThreads);
  for (auto& sender : senders) {
    sender = std::jthread([&] {
      // Time-outs run from 1 to 20 ms, so that many expire while replies are on their way.
      for (size_t i = 0; i < kRequestsEach; ++i) core.Ask(kAsk, 1 + i % 20);
    });
  }
  // Waits for one request to arrive, so that the link is destroyed amid traffic.
  server.Expect(kRoomService, kAsk);
  core->DestroyLinkService();
  // Joins the senders. From here all 900 requests have been made, some of them possibly after the
  // link was gone.
  senders.clear();

  std::set<uint16_t> serials;
  for (const Delivery& outcome : core.room->outcomes.Take(kThreads * kRequestsEach)) {
    EXPECT_TRUE(serials.insert(outcome.frame.serial).second);
  }
  core.AwaitTimeoutCheck();
  EXPECT_TRUE(core.room->outcomes.empty());
}

}  // namespace
}  // namespace base::core
