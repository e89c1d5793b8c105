/*
 * Checks that a room can also receive its messages by pulling them over HTTP from addresses the
 * server names, beside the ones pushed over the link. The chat server hands out the delivery info,
 * at entry or by a later push, and a local HTTP server plays the addresses and records the
 * requests. The tests then compare the messages delivered and the paths asked for. To show that
 * something does not happen, they wait for a later event that would have come after it.
 */
#include "tests/server/content_delivery.h"

#include "tests/c_app/c_app_test.h"
#include "tests/server/http_server.h"

namespace kiv_test {
namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;
using testing::ElementsAre;

class ContentDelivery : public CAppTest {
 protected:
  // Also checks that every message taken belongs to the default room.
  std::vector<std::string> NextIds(size_t count) {
    std::vector<std::string> ids;
    for (const Event& event : messages.Take(count)) {
      EXPECT_EQ(event.room, kRoom);
      ids.push_back(ParseJson(event.text)["client_msg_id"].asString());
    }
    return ids;
  }

  void PushInfo(const Tags& info) {
    server.Broadcast(kRoom, room_command::kDeliveryInfo, Writer().Map(info));
    Settle();
  }

  // An interval in which no second pull comes.
  static constexpr uint32_t kOnce = 600;

  Inbox<bool> hang_ups;
  HttpServer cdn;
};

TEST_F(ContentDelivery, SpreadsMessagesFromTheFirstAddressThatAnswers) {
  cdn.Handle("/down", {.status = 500});
  cdn.Script("/reset", [](HttpExchange& exchange) { exchange.Reset(); });
  cdn.Handle("/up/*", {.body = EncipheredDeliveryReply(PublishedTexts("m", 4), R"("c": 1)")});
  // The addresses are separated by bars and tried in order: one resets, one answers 500, the third
  // delivers. The #time in the last becomes a whole multiple of the interval in milliseconds:
  // 1666666 * 600000 is 999999600000.
  server.SetDeliveryInfo(
      DeliveryInfo(cdn.Url("/reset") + "|" + cdn.Url("/down") + "|" + cdn.Url("/up/#time"), kOnce));
  const auto start = steady_clock::now();
  Enter();

  EXPECT_THAT(NextIds(4), ElementsAre("m0", "m1", "m2", "m3"));
  // The four messages come in one reply; the lower bound shows that they are not handed over in
  // one burst.
  EXPECT_GE(steady_clock::now() - start, milliseconds(870));
  std::vector<std::string> paths;
  for (const HttpRequest& request : cdn.Requests()) paths.push_back(request.path);
  EXPECT_THAT(paths, ElementsAre("/reset", "/down", "/up/999999600000"));
  EXPECT_EQ(CountInLog(Base64(kDeliveryKey)), 0u);
}

TEST_F(ContentDelivery, GivesUpAnAddressAfterThePollingTimeout) {
  cdn.Script("/stalled", [](HttpExchange& exchange) { exchange.Stall(); });
  Tags info = DeliveryInfo(cdn.Url("/stalled"), kOnce);
  info[delivery_tag::kTimeout] = "500";
  server.SetDeliveryInfo(info);
  Enter();
  // With an interval of 600 no second pull would fall due during the test, so a second request
  // means that the first was given up.
  cdn.WaitForRequests("/stalled", 2);
}

TEST_F(ContentDelivery, AMessageThatComesBothWaysIsDeliveredOnce) {
  cdn.Handle("/feed", {.body = DeliveryReply(PublishedTexts("m", 3))});
  Enter();
  server.PushMessage(kRoom, {{message_tag::kClientId, "m1"}});
  PushInfo(DeliveryInfo(cdn.Url("/feed"), kOnce));
  // m1 arrived over the link first, so it is left out when the feed brings it again.
  EXPECT_THAT(NextIds(3), ElementsAre("m1", "m0", "m2"));

  // The same check the other way round: m2 is known from the feed. Had it been delivered again, it
  // would come ahead of "last".
  server.PushMessage(kRoom, {{message_tag::kClientId, "m2"}});
  server.PushMessage(kRoom, {{message_tag::kClientId, "last"}});
  EXPECT_THAT(NextIds(1), ElementsAre("last"));
}

TEST_F(ContentDelivery, APushChangesOrStopsThePulling) {
  cdn.Handle("*", {.body = R"({"code": 404, "timestamp": 5000})"});
  server.SetDeliveryInfo(DeliveryInfo(cdn.Url("/old"), kOnce));
  Enter();
  cdn.WaitForRequest("/old");
  const auto start = steady_clock::now();
  PushInfo({{delivery_tag::kUrls, cdn.Url("/new")}, {delivery_tag::kInterval, "1"}});
  cdn.WaitForRequests("/new", 2);
  EXPECT_GE(steady_clock::now() - start, milliseconds(1000));  // One request a tick.
  PushInfo({{delivery_tag::kEnabled, "0"}});

  // Another room's ticks measure the time in which none of this room's may come.
  server.SetDeliveryInfo(DeliveryInfo(cdn.Url("/other")));
  Enter(kRoom + 1);
  cdn.WaitForRequests("/other", 2);
  // Counted only after two ticks of the other room, so that a pull already under way when the
  // pulling was stopped is included.
  const size_t pulls = cdn.Requests("/new").size();
  cdn.WaitForRequests("/other", 4);
  EXPECT_EQ(cdn.Requests("/new").size(), pulls);
  EXPECT_EQ(cdn.Requests("/old").size(), 1u);
}

TEST_F(ContentDelivery, LeavingCancelsAPullUnderWay) {
  cdn.Script("/stalled", [this](HttpExchange& exchange) {
    exchange.Stall();
    // Reached only when Stall returns, so the Pop at the end waits for the stalled exchange to be
    // over.
    hang_ups.Push(true);
  });
  server.SetDeliveryInfo(DeliveryInfo(cdn.Url("/stalled"), kOnce));
  Enter();
  cdn.WaitForRequest();
  kiv_chatroom_exit(kRoom);
  exits.Pop();
  hang_ups.Pop();
}

TEST_F(ContentDelivery, ARoomMayBeLeftAndTheLibraryCleanedUpAmidDeliveries) {
  cdn.Handle("/feed", {.body = DeliveryReply(PublishedTexts("m", 900), R"("c": 1)")});
  server.SetDeliveryInfo(DeliveryInfo(cdn.Url("/feed")));
  // Each room is left as soon as its first message is seen, when the rest of its 900 may still be
  // on the way; late messages of earlier rooms are skipped while waiting.
  for (int64_t room = kRoom; room < kRoom + 4; ++room) {
    Enter(room);
    while (messages.Pop().room != room) continue;
    if (room == kRoom + 3) break;  // This one is left to the clean-up.
    kiv_chatroom_exit(room);
    EXPECT_EQ(exits.Pop().room, room);
    conditions.Drain();
  }
}

}  // namespace
}  // namespace kiv_test
