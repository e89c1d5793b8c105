// What all four links do alike, seen through a real core.

#include <algorithm>

#include "core_basics/global_config.h"
#include "tests/core/runtime/test_core.h"
#include "tests/core/transports/transport_test.h"
#include "tests/support/process.h"

namespace base::core {
namespace {

using kiv_test::kHeartbeatCommand;
using kiv_test::kLinkService;
using kiv_test::WaitUntil;

// Counts by name, so a link that names its thread differently goes unseen and fails the check for
// exactly one thread after login.
size_t LinkThreadCount() {
  return std::ranges::count_if(kiv_test::ThreadNames(), [](const std::string& name) {
    return name.starts_with("Link thread") || name.starts_with("kiv link") || name == "kiv quic";
  });
}

class EveryLink : public CoreTest, public testing::WithParamInterface<uint32_t> {
 protected:
  // Puts back the link timings that a test has shortened, so that they do not carry over into the
  // next one.
  ~EveryLink() override { SetLinkTimingsForTesting({}); }

  // Connects and logs in. Answers the server's end.
  std::shared_ptr<kiv_test::LinkConnection> LogIn() {
    EXPECT_EQ(client_.Connect(peer_.port(), GetParam()), 0);
    client_.Ask(kLogin, 0, "who");
    const kiv_test::Request login = peer_.links.Expect(kRoomService, kLogin);
    EXPECT_EQ(login.body, "who");
    client_->SetLoginStatus(login_status::kLoggedIn);
    login.Reply(200, "welcome");
    EXPECT_EQ(client_.room->outcomes.Pop().body, "welcome");
    client_.Settle();
    return login.link;
  }

  // The order of these members matters: the authority issues the server's certificate, and the
  // client, declared last, is destroyed before the server it talks to.
  const kiv_test::TrustedAuthority authority_;
  kiv_test::TransportServer peer_{GetParam(), authority_.IssueForLoopback()};
  TestCore client_;
};

TEST_P(EveryLink, CarriesRequestsPushesAndLargePacketsUntilThePeerCloses) {
  const auto link = LogIn();
  ConnectedLinkAddress address;
  client_->GetLinkService()->GetConnectedAddress(address);
  EXPECT_EQ(address.link_type, GetParam());
  EXPECT_EQ(address.port, peer_.port());

  // Random bytes hardly compress, so about 6 MiB really travel in each direction whichever link is
  // used.
  const std::string large = kiv_test::RandomBytes(6 << 20);
  client_.Ask(kAsk, /*timeout_ms=*/100000, large);
  const kiv_test::Request request = peer_.links.Expect(kRoomService, kAsk);
  EXPECT_TRUE(request.body == large);
  // Bodies are compressed on the TCP and TLS links and sent as they are on the other two.
  EXPECT_EQ(request.compressed, GetParam() == kLinkTcp || GetParam() == kLinkTls);
  request.Reply(200, large);
  EXPECT_TRUE(client_.room->outcomes.Pop().body == large);

  // Two packets in one write, and one in many.
  const auto push = [](const char* body) {
    return kiv_test::Encode({.service = kRoomService, .command = kPush, .body = body});
  };
  // The receiver has to split one write into two packets here, and below to join a packet that
  // arrives byte by byte.
  link->SendBytes(push("first") + push("second"));
  link->SplitWrites(1);
  link->SendBytes(push("last words"));
  // Closing right behind the data must not lose it: the three bodies are still delivered, and the
  // loss is reported too.
  link->Close();
  for (const char* body : {"first", "second", "last words"}) {
    EXPECT_EQ(client_.room->packets.Pop().body, body);
  }
  EXPECT_EQ(client_.disconnects.Pop(), login_status::kLoggedOut);
}

TEST_P(EveryLink, HeartbeatsKeepAQuietLinkAndFindASilentPeer) {
  const auto brief = TimeDelta::FromMilliseconds(20);
  // A quiet link sends a heartbeat after 20 ms and retries after 20 * 10 = 200 ms. Set before
  // LogIn, so that the new link starts with these values.
  SetLinkTimingsForTesting({.receive_idle = brief, .heart_ping_retry = brief * 10});
  GlobalConfig::GetInstance()->heartPingTimeout = 400;
  const auto link = LogIn();
  // Eight answered heartbeats show that answers keep the link up. Once the server ignores them,
  // the client must close the link by itself.
  for (int answered = 0; answered < 8; ++answered) {
    peer_.links.Expect(kLinkService, kHeartbeatCommand);
  }
  EXPECT_TRUE(client_.disconnects.empty());

  peer_.links.Ignore(kLinkService, kHeartbeatCommand);
  client_.disconnects.Pop();
  EXPECT_TRUE(link->WaitClosed());
}

TEST_P(EveryLink, AnOversizePacketEndsTheLink) {
  const auto link = LogIn();
  // Sends a length one above the limit and no body, so the link has to fail on the claim instead
  // of waiting for the bytes.
  link->SendBytes(kiv_test::Writer().Varint(kMaxPacketLength + 1).bytes());
  client_.disconnects.Pop();
  EXPECT_TRUE(link->WaitClosed());
}

TEST_P(EveryLink, ReleaseLeavesNoThreadAndNoDescriptorAndReportsNothing) {
  size_t descriptors = 0;
  // The first round lets descriptors that stay open for good be created. The count taken after it
  // is the limit that the second round must return to.
  for (const bool warm : {false, true}) {
    const auto link = LogIn();
    EXPECT_EQ(LinkThreadCount(), 1u);
    client_->DestroyLinkService();
    EXPECT_TRUE(link->WaitClosed());
    // Polled, because the thread may need a moment to end after the peer has seen the close.
    EXPECT_TRUE(WaitUntil([] { return LinkThreadCount() == 0; }));
    if (!warm) descriptors = kiv_test::DescriptorCount();
  }
  EXPECT_TRUE(WaitUntil([&] { return kiv_test::DescriptorCount() <= descriptors; }));
  // A disconnect report posted during the release would have reached the inbox after this.
  client_.Settle();
  EXPECT_TRUE(client_.disconnects.empty());
}

TEST_P(EveryLink, APortWithoutAListenerFailsTheConnect) {
  const kiv_test::DeadPort nobody;
  EXPECT_EQ(client_.Connect(nobody.port(), GetParam()), static_cast<int32_t>(kConnectFailed));
}

INSTANTIATE_TEST_SUITE_P(, EveryLink,
                         testing::Values(kLinkTcp, kLinkQuic, kLinkWebSocket, kLinkTls),
                         [](const auto& link) {
                           // Names each case after its link type; GoogleTest needs these names to
                           // be distinct and made of letters, digits and underscores.
                           return std::string(LinkTypeToString(link.param));
                         });

}  // namespace
}  // namespace base::core
