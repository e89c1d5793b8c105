/*
 * Checks how chatroom messages polled from a content delivery network reach the listeners, and how
 * the body of a reply is judged. The fake network drives the polling time: a test queues replies,
 * sends settings through Update and then lets a duration pass. Batches arrive on the instance's
 * callback thread, so they are read after that thread has caught up. Durations add up within a
 * test, and the expected request times are counted from its start. The last two tests use no
 * fixture and read reply bodies directly.
 */
#include "kiv_chatroom/v2_impl/cdn/cdn_message_puller.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core_basics/ntp_clock.h"
#include "extension/thread/thread_manager.h"
#include "kiv_chatroom/v2_impl/cdn/cdn_reply.h"
#include "kiv_chatroom/v2_impl/context/context.h"
#include "kiv_chatroom/v2_impl/context/instance_threads.h"
#include "kiv_chatroom/v2_impl/protocol/converters.h"
#include "tests/server/content_delivery.h"
#include "tests/server/crypto.h"
#include "tests/support/fake_cdn.h"
#include "tests/support/log_capture.h"

namespace kiv_test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using Batch = kstd::vector<v2::V2KIVChatroomMessage>;

// Log lines carry this number, so the literals "(3)::postCdnMessages]" and "(3)::pullCdnMessages]"
// below must change with it.
constexpr uint32_t kInstance = 3;

class V2CdnPuller : public testing::Test {
 protected:
  V2CdnPuller() {
    v2::addInstanceThreads(kInstance, threads_);
    for (const auto& thread : threads_) thread->Start();
    context = std::make_shared<v2::V2KIVChatroomContext>(
        kInstance, std::weak_ptr<base::core::IKivCore>(), v2::V2KIVInitOption());
    v2::V2KIVChatroomListener listener;
    listener.onReceiveMessages = [this](const Batch& batch) { batches_.Push(batch); };
    context->addChatroomListener(listener);
    puller = std::make_shared<v2::V2KIVChatroomCdnMessagePuller>(context, cdn);
  }

  void Update(const Tags& tags) {
    base::core::Property record;
    record.merge(tags);
    puller->updateCdnInfo(v2::propertyToChatroomCdnInfo(record));
  }

  // Lets the time pass, and answers the batches that the listener has got.
  std::vector<Batch> BatchesWithin(uint64_t duration_ms) {
    cdn->Run(duration_ms);
    Inbox<bool> idle;
    // Batches are handed over on the callback thread. A marker posted behind them comes back once
    // they are in batches_; without that wait Drain could run too early, and an expected "" would
    // prove nothing.
    v2::findInstanceThread(kInstance, base::core::CoreThread::kCallback)->PostTask([&idle] {
      idle.Push(true);
    });
    idle.Pop();
    return batches_.Drain();
  }

  // The same as "a0 a1|a2".
  std::string IdsWithin(uint64_t duration_ms) {
    std::string ids;
    for (const Batch& batch : BatchesWithin(duration_ms)) {
      for (const auto& message : batch) ids.append(message.messageClientId.view()).append(" ");
      ids.back() = '|';
    }
    // Cuts the last bar. Without a batch the string is empty and size() - 1 wraps round to the
    // largest value, which substr takes as "to the end", so the answer is "".
    return ids.substr(0, ids.size() - 1);
  }

  static auto Texts(const std::string& prefix, int count) {
    return FakeCdn::Ok(DeliveryReply(PublishedTexts(prefix, count)));
  }

  const LogCapture log;
  const std::shared_ptr<FakeCdn> cdn = std::make_shared<FakeCdn>();
  std::shared_ptr<v2::V2KIVChatroomContext> context;
  std::shared_ptr<v2::V2KIVChatroomCdnMessagePuller> puller;

 private:
  Inbox<Batch> batches_;
  base::core::CoreThreadList threads_;
};

TEST_F(V2CdnPuller, HandsOverAShareOfTheReplyAtEachTick) {
  cdn->Serve({Texts("a", 10), FakeCdn::Ok(R"({"code": 200, "data": ""})"), Texts("b", 2)});
  Update(DeliveryInfo("u"));
  // The calls add up to 1199, 1200, 2099, 2100 and 3300 ms after the update. The first reply is
  // spread as 3, 3, 3 and 1 messages, and the empty reply that comes before the last share does
  // not drop a9.
  EXPECT_EQ(IdsWithin(1199), "");
  EXPECT_EQ(IdsWithin(1), "a0 a1 a2");
  EXPECT_EQ(IdsWithin(899), "a3 a4 a5|a6 a7 a8");
  EXPECT_EQ(IdsWithin(1), "a9");
  EXPECT_EQ(IdsWithin(1200), "b0 b1");  // Fewer than there are ticks.
}

TEST_F(V2CdnPuller, LosesNothingOfASteadyRoomAndKeepsItsOrder) {
  int replies = 0;
  cdn->serve = [&] {
    const int number = replies++;
    // Four replies of 31 messages, then empty ones. With five seconds between requests the full
    // ones arrive by 20 s, and the rest of the 25 s lets out what still waits.
    return Texts(std::to_string(number) + "-", number < 4 ? 31 : 0);
  };
  Update(DeliveryInfo("u", 5));
  const std::vector<Batch> batches = BatchesWithin(25000);
  EXPECT_EQ(batches.at(0).size(), 1u);
  int count = 0;
  for (const Batch& batch : batches) {
    for (const auto& message : batch) {
      // The running count gives the expected text: message 33, counted from 0, must be "1-2", the
      // third of the second reply.
      ASSERT_EQ(message.text.view(), std::to_string(count / 31) + "-" + std::to_string(count % 31));
      ++count;
    }
  }
  EXPECT_EQ(count, 4 * 31);
}

TEST_F(V2CdnPuller, ABatchReachesEachListenerWithoutItsRepeatsAsACopyOfItsOwn) {
  Inbox<Batch> second;
  v2::V2KIVChatroomListener listener;
  // Changes its batch after keeping a copy, so that first[0].text could show the change if the
  // listeners shared their messages.
  listener.onReceiveMessages = [&second](Batch batch) {
    second.Push(batch);
    batch[0].text = "changed by the second listener";
  };
  context->addChatroomListener(listener);

  std::vector<v2::V2KIVChatroomMessage> messages(5);
  const char* ids[] = {"a", "b", "a", "c", "b"};
  for (size_t i = 0; i < messages.size(); ++i) {
    messages[i].messageClientId = ids[i];
    messages[i].text = std::to_string(i);
  }
  messages[3].attachment = kstd::make_shared<v2::V2KIVMessageAttachment>();
  context->onReceiveMessages(messages);
  // Its one message repeats the earlier call, so no batch comes of it. With a and b at indexes 2
  // and 4 of the first call, that makes the 3 filtered repeats counted below.
  context->onReceiveMessages(std::vector<v2::V2KIVChatroomMessage>{messages[1]});

  const std::vector<Batch> firsts = BatchesWithin(0);
  ASSERT_EQ(firsts.size(), 1u);
  const Batch& first = firsts[0];
  const Batch other = second.Pop();
  EXPECT_TRUE(second.Drain().empty());
  for (const Batch* batch : {&first, &other}) {
    ASSERT_EQ(batch->size(), 3u);
    EXPECT_EQ((*batch)[0].messageClientId, "a");
    EXPECT_EQ((*batch)[1].messageClientId, "b");
    EXPECT_EQ((*batch)[2].messageClientId, "c");
    EXPECT_EQ((*batch)[2].text, "3");
    EXPECT_EQ((*batch)[2].attachmentUploadState,
              v2::V2KIV_MESSAGE_ATTACHMENT_UPLOAD_STATE_SUCCEEDED);
    EXPECT_EQ((*batch)[1].attachmentUploadState, v2::V2KIV_MESSAGE_ATTACHMENT_UPLOAD_STATE_UNKNOWN);
  }
  EXPECT_EQ(first[0].text, "0");
  const std::string lines = log.text();
  size_t repeats = 0;
  for (size_t at = 0; (at = lines.find("repeat message filtered", at)) != std::string::npos; ++at) {
    ++repeats;
  }
  EXPECT_EQ(repeats, 3u);
}

TEST_F(V2CdnPuller, AsksTheAddressesInTurnForTheServersSecond) {
  Tags info = DeliveryInfo("a/#time/#time|b|c", 3);
  info[delivery_tag::kTimestamp] = "7123";
  info[delivery_tag::kTimeout] = "800";
  Update(info);
  cdn->Run(15500);
  // #time becomes the settings' timestamp plus the time since the update, cut to whole seconds:
  // 7123 + 3000 = 10123 gives 10000, and 7123 + 12000 = 19123 gives 19000.
  EXPECT_THAT(cdn->TakeRequests(), ElementsAre("a/10000/10000 at 3000", "b at 6000", "c at 9000",
                                               "a/19000/19000 at 12000", "b at 15000"));
  EXPECT_EQ(cdn->last_timeout_ms, 800u);

  // The turn outlasts an update, unless the new list is too short for it. 0 counts as one second.
  Update(DeliveryInfo("d/#time|e", 0));
  // Five requests went out, so the third place is next. The list d|e has none and starts over with
  // d; f|g then goes on at its second place, g.
  cdn->Run(1000);
  Update(DeliveryInfo("f|g", 0));
  cdn->Run(1000);
  EXPECT_THAT(cdn->TakeRequests(), ElementsAre("d/1000000001000 at 16500", "g at 17500"));
}

TEST_F(V2CdnPuller, PrefersAReliableServerClockToTheInformationsTime) {
  NTPClock& clock = NTPClock::GetInstance();
  clock.SetStrategy(std::make_shared<DefaultNTPReliableStrategy>());
  clock.Update(/*timestamp=*/777'000'000, /*rtt=*/10);
  Update(DeliveryInfo("#time"));
  cdn->Run(1000);
  EXPECT_THAT(cdn->TakeRequests(), ElementsAre(testing::MatchesRegex("777...000 at 1000")));
  // A sample cannot be taken back, so the other tests get limits that it fails.
  clock.SetStrategy(std::make_shared<CustomNTPReliableStrategy>(0, 0, 0));
}

TEST_F(V2CdnPuller, DeciphersWhateverTheTypeAndNeverLogsTheKey) {
  cdn->Serve({FakeCdn::Ok(EncipheredDeliveryReply(PublishedTexts("m", 2)))});
  Tags info = DeliveryInfo("u");
  info[delivery_tag::kDecryptType] = "0";
  Update(info);
  EXPECT_EQ(IdsWithin(1200), "m0 m1");
  ASSERT_TRUE(log.WaitFor("(3)::postCdnMessages] postMessages size: 2"));
  EXPECT_TRUE(log.Has(R"("decryptKey":"***")"));
  EXPECT_FALSE(log.Has(Base64(kDeliveryKey)) || log.Has(kDeliveryKey));
}

TEST_F(V2CdnPuller, AnUpdateDropsWhatWaitsAndDisablingAlsoWhatIsUnderWay) {
  cdn->latency_ms = 100;
  cdn->Serve({Texts("a", 6), Texts("b", 10), Texts("c", 1)});
  Update(DeliveryInfo("u"));
  EXPECT_EQ(IdsWithin(1200), "a0 a1");
  Update(DeliveryInfo("v"));
  // Ends 3250 ms after the first update. The last share, b9, still waits then, and the request of
  // 3200 ms is still within its 100 ms of latency; disabling has to drop both.
  EXPECT_EQ(IdsWithin(2050), "b0 b1 b2|b3 b4 b5|b6 b7 b8");
  Update({{delivery_tag::kEnabled, "0"}});
  EXPECT_EQ(IdsWithin(10000), "");
  EXPECT_THAT(cdn->TakeRequests(), ElementsAre("u at 1000", "v at 2200", "v at 3200"));
}

TEST_F(V2CdnPuller, LogsFailuresAndGoesOn) {
  Update(DeliveryInfo(""));
  cdn->Run(1000);
  cdn->engine_runs = false;
  Update(DeliveryInfo("a|b|c|d|e"));
  cdn->Run(1000);
  cdn->engine_runs = true;
  cdn->Serve({{28, 28}, {0, 503, "busy"}, FakeCdn::Ok(""), FakeCdn::Ok("{}"), Texts("m", 1)});
  // The skipped poll used up no address, so the five replies go to a, b, c, d and e, one per
  // second, and m0 follows at a tick after the last.
  EXPECT_EQ(IdsWithin(5300), "m0");
  for (const char* line : {"skiped for cdnUrl is empty", "skiped for urlSessionManager is null",
                           "request failed, url: a, ret: 28, code: 28, content: ",
                           "request failed, url: b, ret: 0, code: 503, content: busy",
                           "request failed, url: c, ret: 0, code: 200, content: ",
                           "json parse failed, url: d, ret: 0, code: 200, content: {}"}) {
    EXPECT_TRUE(log.WaitFor(std::string("(3)::pullCdnMessages] ") + line)) << line;
  }
}

TEST_F(V2CdnPuller, DropsAReplyThatOutlivesTheRoomTheContextOrThePuller) {
  // The ends pile up over the loop, as nothing is put back. The puller must go last, because
  // Update needs it in each round.
  const std::function<void()> kEnds[] = {
      [this] { context->setChatroomStatus(v2::V2KIV_CHATROOM_STATUS_EXITED); },
      [this] { context.reset(); }, [this] { puller.reset(); }};
  cdn->latency_ms = 100;
  for (const auto& end : kEnds) {
    cdn->Serve({Texts("m", 1)});
    Update(DeliveryInfo("u"));
    // Stops between the request at 1000 ms and its reply at 1100. The 900 ms that follow take in
    // the reply but stop short of a second request at 2000.
    cdn->Run(1050);
    end();
    EXPECT_EQ(IdsWithin(900), "");
    EXPECT_EQ(cdn->TakeRequests().size(), 1u);
  }
}

TEST(V2CdnReply, TellsAListFromNoneAndFromNonsense) {
  using Kind = v2::CdnReply::Kind;
  // As the text in data, this nesting counts as a list without messages; standing in the body
  // itself, it gets the reply rejected. Neither may exhaust the stack.
  const std::string deep = std::string(200000, '[') + std::string(200000, ']');
  // A code that is missing or is not the number 200 means rejection, and so does an "e" that is no
  // boolean. With code 200, data that is missing, no list or not decipherable gives kNoList.
  const std::pair<std::string, Kind> kCases[] = {
      {DeliveryReply("[]", R"("e": false)"), Kind::kList},
      {DeliveryReply(deep), Kind::kList},
      {R"({"code": 200})", Kind::kNoList},
      {DeliveryReply("{}"), Kind::kNoList},
      {EncipheredDeliveryReply("[{}]"), Kind::kNoList},
      {DeliveryReply("[{}]", R"("e": true)"), Kind::kNoList},
      {"<html>", Kind::kRejected},
      {"[200]", Kind::kRejected},
      {R"({"data": "[{}]"})", Kind::kRejected},
      {R"({"code": 404, "data": "[{}]"})", Kind::kRejected},
      {R"({"code": "200", "data": "[{}]"})", Kind::kRejected},
      {R"({"code": 200, "data": )" + deep + "}", Kind::kRejected},
      {DeliveryReply("[{}]", R"("e": 0)"), Kind::kRejected}};
  for (const auto& [body, kind] : kCases) {
    const v2::CdnReply reply = v2::readCdnReply(body, "another long key", nullptr);
    EXPECT_EQ(reply.kind, kind) << body.substr(0, 80);
    EXPECT_THAT(reply.messages, IsEmpty());
  }
}

TEST(V2CdnReply, SkipsElementsThatAreNoMessages) {
  // 7 is no object, "x" is no number and 99999999999 does not fit 32 bits. One bad key costs the
  // whole message, so b is gone although its id was readable.
  const std::string data =
      R"([{"1": "a", "20": 5}, 7, {"1": "b", "x": ""}, {"99999999999": ""}, {"1": "c"}])";
  const auto messages = v2::readCdnReply(DeliveryReply(data), "", nullptr).messages;
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0].createTime, 5u);
  EXPECT_EQ(messages[1].messageClientId.view(), "c");
}

}  // namespace
}  // namespace kiv_test
