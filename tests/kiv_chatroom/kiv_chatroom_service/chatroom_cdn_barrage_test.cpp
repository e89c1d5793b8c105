/*
 * Runs the CDN puller against a fake CDN with its own clock, and checks the reply reader and the
 * delivery record by themselves. A test queues replies with Serve, hands the puller a record
 * through Update and moves the time on with Run. The puller then asks an address, reads the reply
 * and spreads its messages over time. Messages and requests are both compared as text with the
 * millisecond at which they came, so the expected lists fix the order and the timing at once.
 */
#include "kiv_chatroom/kiv_chatroom_service/cdn/chatroom_cdn_barrage.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "kiv_chatroom/kiv_chatroom_service/cdn/cdn_reply.h"
#include "tests/server/content_delivery.h"
#include "tests/support/fake_cdn.h"

namespace kiv_test {
namespace {

namespace service = kiv_chatroom::service;
using base::core::Property;
using testing::ElementsAre;
using testing::IsEmpty;
using Kind = service::CDNReply::Kind;

// Works on a copy of info, so that a test can derive several variants from one base.
service::CDNInfo Applied(service::CDNInfo info, const Tags& tags, uint64_t now_ms = 0) {
  Property record;
  record.merge(tags);
  info.Apply(record, now_ms);
  return info;
}

class CdnBarrage : public testing::Test {
 protected:
  std::shared_ptr<service::ChatroomCDNBarrage> MakePuller(int64_t room_id) {
    return std::make_shared<service::ChatroomCDNBarrage>(
        room_id,
        [this](const std::vector<service::ReceiveChatRoomMsgParam>& list) {
          // ASSERT_EQ leaves the callback when it fails, so an empty list is never indexed.
          ASSERT_EQ(list.size(), 1u);
          last = list[0];
          delivered.push_back(last.message.get_string(1) + " at " + std::to_string(cdn->NowMs()));
        },
        cdn);
  }

  // As the chat-room service does with a record of the server's.
  void Update(const Tags& tags) {
    // Starts from the info that the puller holds, so a record with a single tag changes that one
    // setting and keeps the rest.
    puller->UpdateCDNInfo(Applied(puller->GetCDNInfo(), tags, cdn->NowMs()));
  }

  // The members are JSON text that goes into the reply beside the messages, such as "c": 10, or
  // empty for none.
  static auto Texts(const std::string& prefix, int count, const std::string& members) {
    return FakeCdn::Ok(DeliveryReply(PublishedTexts(prefix, count), members));
  }

  // Has to be declared before puller, whose initializer calls MakePuller and passes cdn on.
  const std::shared_ptr<FakeCdn> cdn = std::make_shared<FakeCdn>();
  std::shared_ptr<service::ChatroomCDNBarrage> puller = MakePuller(7);
  std::vector<std::string> delivered;
  service::ReceiveChatRoomMsgParam last;
};

TEST_F(CdnBarrage, SpreadsAReplyOverItsPeriodClearOrEnciphered) {
  // Four messages over "c" = 10 seconds get 2500 ms each and come in the middle of their share:
  // 1250, 3750, 6250 and 8750. The second reply, asked for at 20000, follows the same pattern
  // although it is enciphered. A negative period delivers everything at once, here at 40000.
  cdn->Serve({Texts("a", 4, R"("c": 10)"),
              FakeCdn::Ok(EncipheredDeliveryReply(PublishedTexts("b", 4), R"("c": 10)")),
              Texts("c", 2, R"("c": -5)")});
  Update(DeliveryInfo("u", 20));
  cdn->Run(50000);
  EXPECT_THAT(delivered, ElementsAre("a0 at 1250", "a1 at 3750", "a2 at 6250", "a3 at 8750",
                                     "b0 at 21250", "b1 at 23750", "b2 at 26250", "b3 at 28750",
                                     "c0 at 40000", "c1 at 40000"));
  EXPECT_EQ(std::pair(last.room_id, last.code), std::pair(int64_t{7}, 200));
}

TEST_F(CdnBarrage, WithoutARoomIdTakesThatOfTheMessage) {
  puller = MakePuller(0);
  // The id does not fit into 32 bits, so a narrower conversion on the way would show.
  cdn->Serve({FakeCdn::Ok(DeliveryReply(R"([{"22": "5000000000"}])"))});
  Update(DeliveryInfo("u"));
  cdn->Run();
  EXPECT_EQ(last.room_id, 5000000000);
}

TEST_F(CdnBarrage, AsksTheAddressesInTurnForTheSlotOfTheServersTime) {
  Tags info = DeliveryInfo("a/#time/#time|b/#time", 30);
  // With an interval of 30 s, #time is the server's time rounded down to a multiple of 30000.
  // 85000 gives 60000, and 30 s later 115000 gives 90000. The time of 305000 is set at tick 35000,
  // so the request at tick 60000 sees 330000.
  info[delivery_tag::kTimestamp] = "85000";
  Update(info);
  cdn->Run(35000);
  puller->OnLinkMessageTime(305000);  // Moves the clock, and not the ticks.
  cdn->Run(25000);
  EXPECT_THAT(cdn->TakeRequests(),
              ElementsAre("a/60000/60000 at 0", "b/90000 at 30000", "a/330000/330000 at 60000"));

  // Once the puller is disabled, a time from the link no longer replaces the stored 305000.
  Update({{delivery_tag::kEnabled, "0"}});
  puller->OnLinkMessageTime(1);
  EXPECT_EQ(puller->GetCDNInfo().timestamp, 305000u);
}

TEST_F(CdnBarrage, TriesThreeAddressesForAFailureAndOneForNonsense) {
  // The first poll uses up three addresses, a, b and c, and leaves d for the next one. That poll
  // fails at d and succeeds at a. The HTML page at 2000 is nonsense rather than a failure, so c is
  // not tried after b.
  cdn->Serve({{0, 500},
              {28, 28},
              FakeCdn::Ok(R"({"code": 500})"),
              {0, 404},
              Texts("m", 1, ""),
              FakeCdn::Ok("<html>")});
  Update(DeliveryInfo("a|b|c|d"));
  cdn->Run(2500);
  EXPECT_THAT(cdn->TakeRequests(),
              ElementsAre("a at 0", "b at 0", "c at 0", "d at 1000", "a at 1000", "b at 2000"));
  EXPECT_THAT(delivered, ElementsAre("m0 at 1000"));
}

TEST_F(CdnBarrage, AnEmptySlotOnlyMovesTheClock) {
  const auto empty_slot = [](const std::string& time) {
    return FakeCdn::Ok(R"({"code": 404, "timestamp": )" + time + "}");
  };
  // The time 50500 arrives at tick 1000, so the request at 2000 sees 51500 and asks for slot
  // 51000. A null time leaves the clock running from 70000, which gives 72000 at tick 4000. The
  // message from the first reply still comes at 3500, in the middle of its 7 seconds.
  cdn->Serve({Texts("m", 1, R"("c": 7)"), empty_slot("50500"), empty_slot("70000"),
              empty_slot("null"), empty_slot("90000")});
  Update(DeliveryInfo("#time"));
  cdn->Run(4500);
  EXPECT_THAT(cdn->TakeRequests(), ElementsAre("1000000000000 at 0", "1000000001000 at 1000",
                                               "51000 at 2000", "71000 at 3000", "72000 at 4000"));
  EXPECT_THAT(delivered, ElementsAre("m0 at 3500"));
}

TEST_F(CdnBarrage, TakesNewTimingsFromAReplyAndKeepsItsMessages) {
  cdn->latency_ms = 900;
  // The first reply arrives at 900, and its new interval of 5 s counts from there, so the next
  // request goes out at 5900 and not at 1000. The interval of 0 in the second reply is ignored, as
  // the request at 10900 shows. The period "c" is not carried over: b0 comes as soon as its reply
  // does.
  cdn->Serve({Texts("a", 2, R"("c": 2, "pis": 5, "ptm": 700)"), Texts("b", 1, R"("pis": 0)"),
              Texts("c", 1, R"("ptm": -1)")});
  Update(DeliveryInfo("#time"));
  cdn->Run(15000);
  EXPECT_THAT(delivered, ElementsAre("a0 at 1400", "a1 at 2400", "b0 at 6800", "c0 at 11800"));
  EXPECT_THAT(cdn->TakeRequests(),
              ElementsAre("1000000000000 at 0", "1000000005000 at 5900", "1000000010000 at 10900"));
  EXPECT_EQ(cdn->last_timeout_ms, 700u);
  // Only a record sets the receive time, here to the fake clock's 0; timings from a reply leave it
  // alone.
  EXPECT_EQ(puller->GetCDNInfo().receive_time, 0u);
}

TEST_F(CdnBarrage, ANewerReplyDropsWaitingMessagesUnlessItHasNone) {
  // The messages of the first reply are due at 1000, 3000, 5000 and 7000. The empty reply at 2000
  // leaves them waiting, while the one at 4000 replaces the last two with b0, due 500 ms later.
  cdn->Serve({Texts("a", 4, R"("c": 8)"), Texts("none", 0, ""), Texts("b", 1, R"("c": 1)")});
  Update(DeliveryInfo("u", 2));
  cdn->Run(10000);
  EXPECT_THAT(delivered, ElementsAre("a0 at 1000", "a1 at 3000", "b0 at 4500"));
}

TEST_F(CdnBarrage, AnUpdateRestartsTheOneScheduleAndOnlyAChangeDropsMessages) {
  // The messages are due at 1000, 3000, 5000 and 7000. Repeating the record at 500 and adding
  // address b at 2000 both ask anew but keep them, so m1 still comes. Replacing the address with c
  // at 4000 drops the last two. After that only c's own interval of 10 s runs, hence a single
  // further request at 14000.
  cdn->Serve({Texts("m", 4, R"("c": 8)"), Texts("", 0, ""), Texts("", 0, ""), Texts("", 0, ""),
              Texts("", 0, "")});
  Update(DeliveryInfo("a", 10));
  cdn->Run(500);
  Update(DeliveryInfo("a", 10));
  cdn->Run(1500);
  Update(DeliveryInfo("a|b", 10));
  cdn->Run(2000);
  Update(DeliveryInfo("c", 10));
  cdn->Run(15000);
  EXPECT_THAT(cdn->TakeRequests(),
              ElementsAre("a at 0", "a at 500", "b at 2000", "c at 4000", "c at 14000"));
  EXPECT_THAT(delivered, ElementsAre("m0 at 1000", "m1 at 3000"));
}

TEST_F(CdnBarrage, UpdatesInQuickSuccessionBuildOnEachOther) {
  Update(DeliveryInfo("u"));
  // This record names no address, so a request goes out at all only if GetCDNInfo already returns
  // what the update before it has set.
  Update({{delivery_tag::kTimeout, "800"}});
  cdn->Run();
  EXPECT_EQ(cdn->last_timeout_ms, 800u);
}

TEST_F(CdnBarrage, StopsForGoodWhateverIsWaitingOrUnderWay) {
  const std::pair<const char*, std::function<void()>> kStops[] = {
      {"disabled",
       [this] {
         Update({{delivery_tag::kEnabled, "0"}});
       }},
      {"no address",
       [this] {
         Update({{delivery_tag::kUrls, ""}});
       }},
      {"no interval",
       [this] {
         Update({{delivery_tag::kInterval, "0"}});
       }},
      {"destroyed", [this] { puller.reset(); }}};
  cdn->latency_ms = 500;
  for (const auto& [name, stop] : kStops) {
    // The first reply arrives at 500 and its message is due at 2500. The second request leaves at
    // 1000 and would be answered at 1500. Stopping at 1200 therefore catches one message waiting
    // and one request under way.
    cdn->Serve({Texts("waiting", 1, R"("c": 4)"), Texts("under way", 1, "")});
    Update(DeliveryInfo("u"));
    cdn->Run(1200);
    stop();
    cdn->Run(10000);
    EXPECT_EQ(cdn->TakeRequests().size(), 2u) << name;
    EXPECT_THAT(delivered, IsEmpty()) << name;
  }
}

TEST(CDNReply, TellsDataFromFailureAndNonsense) {
  // 4294967496 is 2^32 + 200 and would pass for 200 if it were cut to 32 bits. The 100000 brackets
  // would exhaust the stack of a parser that recurses without a limit. Members that do not matter
  // for a code may have the wrong type, as the first two cases show.
  const std::pair<std::string, Kind> kCases[] = {
      {R"({"code": 200, "data": null, "timestamp": "not read"})", Kind::kData},
      {R"({"code": 404, "c": "not read"})", Kind::kEmptySlot},
      {"{}", Kind::kFailure},
      {R"({"code": 4294967496})", Kind::kFailure},
      {"", Kind::kMalformed},
      {"[200]", Kind::kMalformed},
      {std::string(100000, '['), Kind::kMalformed},
      {R"({"code": "200"})", Kind::kMalformed},
      {R"({"code": 200, "data": []})", Kind::kMalformed},
      {R"({"code": 404, "timestamp": {}})", Kind::kMalformed},
      {DeliveryReply("[{}]", R"("e": "no")"), Kind::kMalformed},
      {DeliveryReply("[{}]", R"("c": [])"), Kind::kMalformed},
      {DeliveryReply("[{}]", R"("pis": "5")"), Kind::kMalformed},
      {DeliveryReply("[{}]", R"("ptm": 1e300)"), Kind::kMalformed}};
  for (const auto& [body, kind] : kCases) {
    const service::CDNReply reply = service::ReadCDNReply(body, {});
    EXPECT_EQ(reply.kind, kind) << body.substr(0, 80);
    EXPECT_THAT(reply.messages, IsEmpty());
  }
}

TEST(CDNReply, SkipsElementsThatAreNoMessages) {
  // A number is accepted as a value and becomes text, so 5 turns into "5". An object as a value
  // discards its whole element, including the readable "b".
  const std::string data = R"([{"1": "a", "20": 5}, 7, {"1": "b", "4": {}}, null, {"1": "c"}])";
  EXPECT_THAT(service::ReadCDNReply(DeliveryReply(data), {}).messages,
              ElementsAre(Property{{1, "a"}, {20, "5"}}, Property{{1, "c"}}));
}

TEST(CDNReply, HasNoMessagesWhenItsDataCannotBeRead) {
  const service::CDNInfo info = Applied({}, DeliveryInfo("u"));
  const std::string sealed = EncipheredDeliveryReply("[{}]");
  // Shows that the unchanged info opens the body, so that the empty results below come from the
  // changes alone.
  ASSERT_EQ(service::ReadCDNReply(sealed, info).messages.size(), 1u);

  const std::pair<std::string, Tags> kCases[] = {
      {sealed, {{delivery_tag::kDecryptType, "0"}}},
      {sealed, {{delivery_tag::kDecryptType, "2"}}},
      {sealed, {{delivery_tag::kKey, "YW5vdGhlciBsb25nIGtleQ=="}}},
      {sealed, {{delivery_tag::kKey, "not Base64"}}},
      {DeliveryReply("[{}]", R"("e": true)"), {}},
      {DeliveryReply("W3t9XQ==", R"("e": true)"), {}},
      {DeliveryReply(R"({"1": {}})"), {}}};
  for (const auto& [body, changes] : kCases) {
    const service::CDNReply reply = service::ReadCDNReply(body, Applied(info, changes));
    // Unreadable data still counts as data, not as a malformed reply.
    EXPECT_EQ(reply.kind, Kind::kData) << body;
    EXPECT_THAT(reply.messages, IsEmpty()) << body;
  }
}

TEST(CDNInfo, KeepsWhatARecordDoesNotName) {
  service::CDNInfo info;
  // The empty address between the bars is dropped, and the timestamp needs more than 32 bits.
  info.Apply(
      {{1, "1"}, {2, "a||b"}, {3, "5000000000"}, {4, " 3s"}, {5, "1"}, {6, "key"}, {7, "900"}}, 10);
  info.Apply({{4, "4"}}, 20);
  EXPECT_EQ(std::tuple(info.enabled, info.timestamp, info.polling_interval, info.decrypt_type,
                       info.decrypt_key, info.polling_timeout, info.receive_time),
            std::tuple(true, 5000000000u, 4u, 1u, "key", 900u, 20u));
  EXPECT_THAT(info.urls, testing::ElementsAre("a", "b"));
  // The value "2" does not enable, and a new address list replaces the old one instead of
  // extending it.
  info.Apply({{1, "2"}, {2, "c"}}, 30);
  EXPECT_FALSE(info.enabled);
  EXPECT_THAT(info.urls, testing::ElementsAre("c"));
}

}  // namespace
}  // namespace kiv_test
