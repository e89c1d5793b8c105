/*
 * Sends packets from the server's end of a link and checks what the core makes of them: the order
 * of hooks, owner and service, the inflating of bodies, and the answer to a probe. Malformed input
 * falls into two classes, that which costs one packet and that which costs the link.
 * CompressedPush and Deflate work as a pair, so that a test can choose the claimed length apart
 * from the stream.
 */
#include <sys/resource.h>

#include "extension/thread/thread_manager.h"
#include "tests/core/runtime/test_core.h"

namespace base::core {
namespace {

using kiv_test::Writer;
using testing::ElementsAre;

using Receiving = CoreTest;

// A push that claims to inflate to `length` bytes.
std::string CompressedPush(uint64_t length, const std::string& stream) {
  // The outer Text puts the packet's length in front. Inside are 5 header bytes (1 + 1 + 2 + 1),
  // the 4-byte claim and the stream, and nothing here makes the claim agree with the stream.
  return Writer().Text(Writer()
                           .U8(kRoomService)
                           .U8(kPush)
                           .U16(0)
                           .U8(LinkFrame::kCompressed)
                           .U32(length)
                           .Raw(stream)
                           .bytes());
}

// Lets the test encoder do the compressing and then strips all that precedes the stream, since
// CompressedPush writes those fields itself.
std::string Deflate(const std::string& body) {
  const std::string packet = kiv_test::Encode({.compressed = true, .body = body});
  kiv_test::Reader reader(packet);
  reader.Varint();
  reader.Raw(5 + 4);  // The header and the length.
  return std::string(reader.rest());
}

// On Linux ru_maxrss is in kilobytes and is a high-water mark, so the difference of two readings
// shows only growth beyond the earlier peak.
long PeakMemoryKilobytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

TEST_F(Receiving, APushPassesTheHooksAndTheOwnerBeforeItsService) {
  kiv_test::Inbox<std::string> steps;
  TestCore core;
  const auto link = core.LogIn(server);
  const auto note = [&](std::string step) {
    return [&, step](const LinkFrame&, const kbase::Unpack& body) {
      // Each hook reads the body from its start; a read position shared between them would leave
      // the second one nothing to pop.
      const std::string text = body.pop_varstr();
      steps.Push(step + " " + text);
      // Thrown after the step is recorded, so the test can see that the remaining hooks still run.
      if (text == "throw") throw std::logic_error("A faulty handler");
      return text == "mine";
    };
  };
  core->SetBeforeDispatchHook(note("before"));
  core->SetUnmatchedReplyHandler(note("owner"));
  core->SetAfterDispatchHook(note("after"));

  for (const std::string text : {"throw", "mine", "yours"}) {
    link->Push(kRoomService, kPush, Writer().Text(text));
    EXPECT_THAT(steps.Take(3), ElementsAre("before " + text, "owner " + text, "after " + text));
  }
  // The first packet to reach the service is the third one sent: the owner claimed "mine", and the
  // throwing handler kept "throw" from it.
  const Delivery push = core.room->packets.Pop();
  EXPECT_EQ(push.body, Writer().Text("yours").bytes());
  EXPECT_TRUE(push.on_core_thread);
}

TEST_F(Receiving, ACompressedBodyArrivesInflatedUpToTheLargestPacket) {
  TestCore core;
  const auto link = core.LogIn(server);
  for (const size_t size : {size_t{0}, size_t{5000}, kMaxPacketLength}) {
    const std::string body(size, '\0');
    link->SendBytes(CompressedPush(size, Deflate(body)));
    const Delivery push = core.room->packets.Pop();
    EXPECT_TRUE(push.body == body) << size;
    // The compressed bit is gone once the body is inflated, so a service need not care how the
    // body travelled.
    EXPECT_EQ(push.frame.tag, 0);
  }
}

TEST_F(Receiving, InflateBombsAndCorruptBodiesCostOnlyTheirPackets) {
  TestCore core;
  const auto link = core.LogIn(server);
  const std::string small = Deflate(std::string(5000, 'x'));
  const std::string bomb = Deflate(std::string(kMaxPacketLength + 1, '\0'));
  // Read after the streams are built, because the test's own large string raises the peak as well.
  const long peak_before = PeakMemoryKilobytes();

  // In turn: a huge claim for a small stream, a true claim one byte over the limit, a small claim
  // for a large stream, a stream cut by 3 bytes, one that is not zlib, and none at all.
  link->SendBytes(CompressedPush(0x7fffffff, small));
  link->SendBytes(CompressedPush(kMaxPacketLength + 1, bomb));
  link->SendBytes(CompressedPush(5000, bomb));
  link->SendBytes(CompressedPush(5000, small.substr(0, small.size() - 3)));
  link->SendBytes(CompressedPush(5000, "not a zlib stream"));
  link->SendBytes(CompressedPush(5000, ""));
  link->Push(kRoomService, kPush, "sound");

  // Packets of a link arrive in order, so "sound" coming out first means that the six before it
  // were dropped.
  EXPECT_EQ(core.room->packets.Pop().body, "sound");
  EXPECT_LT(PeakMemoryKilobytes() - peak_before, 16 * 1024);
  EXPECT_TRUE(core->IsLoggedIn());
}

TEST_F(Receiving, AHeaderThatNoServerSendsForcesTheLinkDown) {
  const kiv_test::Packet garbage[] = {
      {.service = 200, .command = 1},
      {.service = 5, .command = 128},
      {.service = 5, .command = 1, .serial = 999},
  };
  TestCore core;
  for (const kiv_test::Packet& packet : garbage) {
    const auto link = core.LogIn(server);
    link->Push(5, 1);  // An unknown service alone is only logged.
    // The room push, sent second, shows that the unknown service's packet has been handled; the
    // time-out check then gives a disconnect time to appear.
    link->Push(kRoomService, kPush);
    core.room->packets.Pop();
    core.AwaitTimeoutCheck();
    ASSERT_TRUE(core.disconnects.empty());

    link->Send(packet);
    core.disconnects.Pop();
    EXPECT_TRUE(link->WaitClosed());
  }
  EXPECT_TRUE(log.Has("service is nil, service id is 5"));
}

TEST_F(Receiving, TheCoreItselfAnswersANetworkProbe) {
  TestCore core;
  const auto link = core.LogIn(server);
  const auto before = static_cast<uint64_t>(kbase::GetCurrentTimeMs());
  link->Push(kiv_test::kMiscService, 31,
             Writer().Map({{1, "257"}, {2, "params"}, {100, "11"}, {101, "12"}, {104, "15"}}));

  const kiv_test::Tags answer = server.Expect(kiv_test::kMiscService, 32).tags();
  // Tags 102 and 103 must hold the same time. It is taken from the answer, so that the whole map
  // can be compared exactly after the lower bound is checked.
  const std::string now = answer.at(102);
  EXPECT_GE(std::stoull(now), before);
  EXPECT_EQ(answer, (kiv_test::Tags{{1, "1"},
                                    {2, "params"},
                                    {3, ""},
                                    {100, "11"},
                                    {101, "12"},
                                    {102, now},
                                    {103, now},
                                    {104, "0"},
                                    {105, "0"}}));
}

}  // namespace
}  // namespace base::core
