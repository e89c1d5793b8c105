/*
 * Lets an instance pull messages from an HTTP server whose addresses it learns from the room,
 * either in the reply to its entry or in a later push. Enter sets the first kind of information
 * and PushInfo sends the second. Pulled and pushed messages end up in the same inbox, so the tests
 * can compare their order and find duplicates. Hold, Script and Gate stop a pull at a chosen point
 * while the instance changes its mind or leaves.
 */
#include "tests/server/content_delivery.h"

#include "tests/e2e/v2/fixture.h"
#include "tests/server/http_server.h"

namespace kiv_test {
namespace {

using testing::ElementsAre;

class V2ContentDeliveryTest : public V2Test {
 protected:
  // Listeners and scripts capture the fixture, so the instances go before its inboxes and server
  // do.
  void TearDown() override { sdk.destroyAll(); }

  void Enter(const Tags& info) {
    server.SetDeliveryInfo(info);
    alice.Enter(Params());
  }

  // Returns when the instance has taken it in.
  void PushInfo(const Tags& info) {
    server.Broadcast(kRoomNumber, room_command::kDeliveryInfo, Writer().Map(info));
    // The message follows the information to the same room, so its arrival shows that the
    // information was handled. The counter gives each one a new id, because a repeated id would be
    // dropped and the Pop would wait in vain.
    server.PushMessage(kRoomNumber, PushedText("after-push-" + std::to_string(++pushes), ""));
    alice.messages.Pop();
  }

  std::vector<std::string> NextIds(size_t count) {
    std::vector<std::string> ids;
    for (const auto& message : alice.messages.Take(count)) {
      ids.emplace_back(message.messageClientId.view());
    }
    return ids;
  }

  int pushes = 0;
  Inbox<size_t> batch_sizes;
  Inbox<bool> hang_ups;
  HttpServer cdn;
  Instance alice;
};

TEST_F(V2ContentDeliveryTest, PullsFromTheAddressesInTurnAndDeliversInBatches) {
  v2::V2KIVChatroomListener listener;
  listener.onReceiveMessages = [this](const auto& batch) { batch_sizes.Push(batch.size()); };
  alice.room().addChatroomListener(listener);
  cdn.Handle("/a", {.body = EncipheredDeliveryReply(PublishedTexts("m", 10))});
  // The list does not come round again, so that a slow machine cannot change the batches.
  std::string urls = cdn.Url("/a?t=#time");
  for (int i = 0; i < 30; ++i) urls += "|" + cdn.Url("/b");
  Enter(DeliveryInfo(urls));

  // Ten messages from one reply are handed over at most three at a time: 3 + 3 + 3 + 1.
  EXPECT_THAT(batch_sizes.Take(4), ElementsAre(3, 3, 3, 1));
  EXPECT_EQ(alice.messages.Pop().text, "m0");
  const std::vector<HttpRequest> requests = cdn.WaitForRequests("*", 2);
  EXPECT_EQ(requests[1].path, "/b");
  const uint64_t time = std::stoull(requests[0].Query("t"));
  // The "#time" in the address has been replaced by a number that is a multiple of 1000 and later
  // than kDeliveryTime.
  EXPECT_EQ(time % 1000, 0u);
  EXPECT_GT(time, kDeliveryTime);
  EXPECT_THAT(Log(), testing::Not(testing::HasSubstr(Base64(kDeliveryKey))));
}

TEST_F(V2ContentDeliveryTest, AMessageThatComesBothWaysIsDeliveredOnce) {
  cdn.Handle("/feed", {.body = DeliveryReply(PublishedTexts("m", 3))});
  cdn.Hold("/feed");
  Enter(DeliveryInfo(cdn.Url("/feed")));
  // The held reply also contains m1. The push overtakes it, so the reply may add only m0 and m2
  // afterwards.
  server.PushMessage(kRoomNumber, PushedText("m1", ""));
  EXPECT_THAT(NextIds(1), ElementsAre("m1"));
  cdn.Release("/feed");
  EXPECT_THAT(NextIds(2), ElementsAre("m0", "m2"));

  server.PushMessage(kRoomNumber, PushedText("m2", ""));
  // A dropped message leaves no trace, so a fresh one follows it: if "last" is next, the second m2
  // was not delivered.
  server.PushMessage(kRoomNumber, PushedText("last", ""));
  EXPECT_THAT(NextIds(1), ElementsAre("last"));
}

TEST_F(V2ContentDeliveryTest, APushChangesOrStopsThePulling) {
  Enter(DeliveryInfo(cdn.Url("/old"), 600));
  PushInfo(DeliveryInfo(cdn.Url("/new")));
  cdn.WaitForRequest("/new");
  PushInfo({{delivery_tag::kEnabled, "0"}});

  // Another instance's pulls measure the time in which none of this one's may come.
  server.SetDeliveryInfo(DeliveryInfo(cdn.Url("/other")));
  Instance bob;
  bob.Enter(Params("bob"));
  cdn.WaitForRequest("/other");
  // Counted after the stop and after bob's first pull, so a pull of alice's that was already on
  // its way is not held against her.
  const size_t pulls = cdn.Requests("/new").size();
  cdn.WaitForRequests("/other", 3);
  EXPECT_EQ(cdn.Requests("/new").size(), pulls);
}

// Such a pull may never end, and one more at every interval would pile up without bound.
TEST_F(V2ContentDeliveryTest, APullWithoutATimeLimitIsNotRepeatedWhileItHangs) {
  // Shared with the script, which runs on the server's side and may still use them when the test
  // body has returned.
  const auto opened = std::make_shared<Inbox<bool>>();
  const auto first = std::make_shared<std::atomic<bool>>(true);
  cdn.Script("/slow", [opened, first](HttpExchange& exchange) {
    // Only the first request finds true here and waits; later ones are answered at once.
    if (first->exchange(false)) opened->Pop(4 * kPatience);
    exchange.Respond({.body = DeliveryReply(PublishedTexts("m", 1))});
  });
  Enter(DeliveryInfo(cdn.Url("/slow")));
  cdn.WaitForRequest("/slow");
  // Success means that the condition stays false, so this wait takes its full 3.5 seconds.
  EXPECT_FALSE(
      WaitUntil([&] { return cdn.Requests("/slow").size() > 1; }, std::chrono::milliseconds(3500)));

  opened->Push(true);
  EXPECT_EQ(alice.messages.Pop().messageClientId, "m0");
  cdn.WaitForRequests("/slow", 3);
}

TEST_F(V2ContentDeliveryTest, LeavingCancelsAPullUnderWay) {
  cdn.Script("/stalled", [this](HttpExchange& exchange) {
    exchange.Stall();
    // Reached only when Stall returns, so the Pop at the end waits for the stalled exchange to be
    // over.
    hang_ups.Push(true);
  });
  Enter(DeliveryInfo(cdn.Url("/stalled")));
  cdn.WaitForRequest();
  alice.client->exit();
  alice.EventsUntil("exited");
  hang_ups.Pop();
}

TEST_F(V2ContentDeliveryTest, AnInstanceMayGoWhileAReplyIsBeingRead) {
  struct WaitingParser : v2::V2KIVMessageCustomAttachmentParser {
    kstd::shared_ptr<v2::V2KIVMessageAttachment> parse(int32_t, const kstd::string&) override {
      wait();
      return nullptr;
    }
    std::function<void()> wait;
  };
  Gate gate;
  const auto parser = kstd::make_shared<WaitingParser>();
  parser->wait = gate.Passage();
  alice.room().registerCustomAttachmentParser(parser);
  cdn.Handle("/feed", {.body = DeliveryReply(R"([{"1": "m", "2": "100", "3": "{}"}])")});
  Enter(DeliveryInfo(cdn.Url("/feed")));

  // From here the reply is being read and is stuck in the parser. The instance leaves and is
  // destroyed in that state, and the message must not be delivered once the gate opens.
  gate.WaitUntilReached();
  alice.client->exit();
  alice.EventsUntil("exited");
  sdk.destroyAll();
  gate.Open();
  sdk.uninit();
  EXPECT_TRUE(alice.messages.empty());
}

}  // namespace
}  // namespace kiv_test
