/*
 * Checks both ends of the packet stream without a socket or a cipher. LinkSender hands its
 * finished packets to a lambda, and the collected bytes are decoded or compared with an encoded
 * packet. StreamParser is fed such bytes in pieces and passes whole packets to a recording
 * callback, keeping unfinished input between calls until Clear drops it.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/link/link_sender.h"
#include "core/link/stream_parser.h"
#include "tests/core/link/stand_in_core.h"

namespace kiv_test {
namespace {

using base::core::LinkFrame;
using base::core::LinkSender;
using base::core::StreamParser;

std::string Sent(LinkFrame& frame, const std::string& body,
                 LinkSender::Compression compression = LinkSender::Compression::kOn) {
  std::string sent;
  LinkSender(compression, [&](std::string_view packet) {
    sent += packet;
  }).Send(frame, kbase::Rawmable(body));
  return sent;
}

TEST(LinkSenderTest, CompressesFrom1020BytesOfHeaderAndBody) {
  constexpr size_t kHeaderSize = 5;
  // The five header bytes count, so bodies of 1014 and 1015 bytes lie on either side of the limit.
  for (const size_t size : {1019, 1020}) {
    LinkFrame frame(13, 6);
    const std::string body(size - kHeaderSize, 'a');
    const Packet packet = Decode(Reader(Sent(frame, body)).Text());
    EXPECT_EQ(packet.compressed, size == 1020);
    EXPECT_EQ(frame.tag, size == 1020 ? LinkFrame::kCompressed : 0);
    EXPECT_EQ(packet.body, body);
  }
}

TEST(LinkSenderTest, LeavesTheBodyAloneWhenCompressionIsOffOrDone) {
  const std::string body(100'000, 'a');
  LinkFrame frame(13, 6);
  EXPECT_EQ(Sent(frame, body, LinkSender::Compression::kOff),
            Encode({.service = 13, .command = 6, .body = body}));
  // A frame already tagged as compressed must pass through as it is, whatever its size.
  frame.tag = LinkFrame::kCompressed;
  EXPECT_TRUE(Sent(frame, body).ends_with(body));
}

class StreamParserTest : public testing::Test {
 protected:
  std::shared_ptr<RecordingCallback> callback_ = std::make_shared<RecordingCallback>();
  StreamParser parser_{"Parse buffer", [this] { return callback_; }};
};

TEST_F(StreamParserTest, AThrowingHandlerLosesOnlyItsPacket) {
  const std::string last = Encode({.command = 3, .body = "last"});
  // The three bytes at the end begin a fourth packet, which must stay buffered despite the
  // handler's exception.
  EXPECT_TRUE(parser_.Feed(Encode({.command = 1}) +
                           Encode({.command = RecordingCallback::kPoisonCommand}) +
                           Encode({.command = 2}) + last.substr(0, 3)));
  EXPECT_THAT(callback_->events.Drain(), testing::ElementsAre("parse error"));
  EXPECT_EQ(callback_->packets.Drain().size(), 2u);
  EXPECT_TRUE(parser_.Feed(last.substr(3)));
  EXPECT_EQ(callback_->packets.Pop().body, "last");
}

TEST_F(StreamParserTest, AcceptsTwentyMebibytesAndNoMore) {
  // Just the length prefix is fed, so the limit of 20 * 1024 * 1024 is enforced before a body is
  // buffered.
  EXPECT_TRUE(parser_.Feed(Writer().Varint(20971520).bytes()));
  parser_.Clear();
  EXPECT_FALSE(parser_.Feed(Writer().Varint(20971521).bytes()));
  parser_.Clear();
  // Four continuation bytes are enough to refuse the length; no fifth is awaited.
  EXPECT_FALSE(parser_.Feed("\xFF\xFF\xFF\xFF"));
}

}  // namespace
}  // namespace kiv_test
