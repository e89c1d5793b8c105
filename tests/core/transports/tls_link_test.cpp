/*
 * Tests what only the TLS link does: which name and which authorities it checks, which resolved
 * addresses it tries, and how it behaves when reads, writes and closes overlap. A local TLS server
 * plays the peer, or a plain TCP server where the handshake must stall. Outcomes are read in order
 * from the queues of the callback, and thread counts show whether a socket has let its thread go.
 */
#include "core_basics/global_config.h"
#include "extension/file/file_util.h"
#include "tests/core/transports/transport_test.h"
#include "tests/support/process.h"

namespace kiv_test {
namespace {

using namespace base::core;
using testing::ElementsAre;

class TlsLink : public TransportTest {
 protected:
  TransportServer peer_{kLinkTls, authority_.Issue("server", {"localhost", "link.example"})};
};

TEST_F(TlsLink, TheVerifyDomainTakesThePlaceOfTheHost) {
  const auto socket = MakeSocket(kLinkTls);
  // In the first pair only the verify domain is in the certificate, in the second only the host,
  // and the domain decides both times.
  for (const auto& [host, domain, outcome] :
       {std::tuple{"other.example", "link.example", "connect 0"},
        {"localhost", "other.example", "disconnect 3"}}) {
    // The second round connects while the first connection still stands. Replacing it must add no
    // event, or Pop would get that one in place of the new outcome.
    socket->Connect(
        {.target = "127.0.0.1", .host = host, .verify_domain = domain, .port = peer_.port()});
    EXPECT_EQ(core_->events.Pop(), outcome);
  }
}

TEST_F(TlsLink, TrustsTheDataFoldersBundleUnlessAFileIsConfigured) {
  const CertificateAuthority bundled;
  kbase::CreateDirectory(kbase::GetAppDataPath());
  WriteFile(kbase::GetAppDataPath() + "cacert.pem", bundled.pem());
  const TransportServer server(kLinkTls, bundled.IssueForLoopback());
  // The fixture has configured the file of authority_, which does not know this issuer. The bundle
  // does, but must not be consulted beside a configured file.
  auto socket = Connect(kLinkTls, server.port());
  EXPECT_EQ(core_->events.Pop(), "disconnect 3");

  GlobalConfig::GetInstance()->SetClientCAFilePath("");
  socket = Connect(kLinkTls, server.port());
  EXPECT_EQ(core_->events.Pop(), "connect 0");
}

TEST_F(TlsLink, TriesTheWantedFamilysAddressesInTurnOrAllWhenItHasNone) {
  net::SetHostResolverForTesting([](const std::string& name) -> std::vector<std::string> {
    if (name == "nowhere.example") return {};
    if (name == "both.example") return {"::1", "127.0.0.1"};
    return {"127.0.0.2", "127.0.0.1"};
  });
  const auto socket = MakeSocket(kLinkTls);
  // A name with only IPv4 addresses still connects when IPv6 is wanted. With both families,
  // wanting IPv6 leaves ::1 alone to be tried and fails, while kIPAuto goes on to 127.0.0.1. An
  // empty answer is a failed connect.
  for (const auto& [target, family, outcome] : {std::tuple{"four.example", kIPv6, "connect 0"},
                                                {"both.example", kIPv6, "disconnect 3"},
                                                {"both.example", kIPAuto, "connect 0"},
                                                {"nowhere.example", kIPv4, "disconnect 3"}}) {
    // The host stays localhost, so the certificate fits each time and only the addresses decide.
    socket->Connect(
        {.ip_protocol = family, .target = target, .host = "localhost", .port = peer_.port()});
    EXPECT_EQ(core_->events.Pop(), outcome) << target << " " << family;
  }
}

TEST_F(TlsLink, AHandshakeThatIsNeverAnsweredTimesOut) {
  // Accepts and reads until the client leaves, but writes nothing. The reading keeps the
  // connection open, so only the 100 ms can end the attempt.
  const TcpServer mute([](const auto& stream) {
    for (char bytes[1024]; stream->Read(bytes, sizeof bytes) > 0;) {
    }
  });
  const auto socket = MakeSocket(kLinkTls);
  socket->Connect({.target = "127.0.0.1", .port = mute.port(), .timeout_ms = 100});
  EXPECT_EQ(core_->events.Pop(), "disconnect 3 timeout");
}

TEST_F(TlsLink, APacketShorterThanAHeaderEndsTheLink) {
  const auto socket = Connect(kLinkTls, peer_.port());
  LogIn(*socket, peer_.links).link->SendBytes(Writer().Text("four").bytes());
  EXPECT_THAT(core_->events.Take(2), ElementsAre("parse error", "disconnect 2"));
}

TEST_F(TlsLink, AFailedWriteDoesNotLoseWhatTheServerSaidBeforeItLeft) {
  // Holds the thread that delivers packets inside the callback until the test pushes to go_on,
  // which fixes the order of reading and writing.
  struct SlowOwner : RecordingCallback {
    void OnReceivePacket(const kbase::Unpack& packet) override {
      RecordingCallback::OnReceivePacket(packet);
      go_on.Pop();
    }
    Inbox<bool> go_on;
  };
  const auto owner = std::make_shared<SlowOwner>();
  const auto socket = Connect(kLinkTls, peer_.port());
  const auto link = LogIn(*socket, peer_.links).link;
  socket->SetCallback(owner);
  link->Push(13, 7);
  // The packet is recorded before the wait, so once it is here the link is held and cannot read
  // what comes next.
  owner->packets.Pop();

  // One TLS record holds at most 16384 bytes, so this packet needs more than one read after the
  // failed write.
  const std::string longer_than_a_read(20000, 'x');
  link->Push(13, 3, longer_than_a_read);
  link->Reset();
  LinkFrame frame(13, 6);
  // The result is not checked: what counts is that the write meets a reset connection while the
  // received bytes are still unread.
  socket->Send(frame, kbase::Voidmable());
  // One for each of the two packets, pushed ahead so that the second callback does not block.
  for (int i = 0; i < 2; ++i) owner->go_on.Push(true);
  EXPECT_EQ(owner->events.Pop(), "disconnect 1");
  // The first packet was popped above, so the one left is the long one.
  EXPECT_EQ(owner->packets.size(), 1u);
}

TEST_F(TlsLink, StopSilencesAndTheCloseAfterItReleasesConnectionAndThread) {
  core_->report_close = true;
  const size_t threads = ThreadCount();
  const auto socket = Connect(kLinkTls, peer_.port());
  const auto link = LogIn(*socket, peer_.links).link;
  // Stop alone ends reports and sending, while the connection and the thread are only given up by
  // Close.
  socket->Stop();
  link->Push(13, 7);
  LinkFrame frame(13, 6);
  EXPECT_FALSE(socket->Send(frame, kbase::Voidmable()));

  socket->Close(kClosedByOwner);
  EXPECT_TRUE(link->WaitClosed());
  EXPECT_TRUE(WaitUntil([&] { return ThreadCount() <= threads; }));
  EXPECT_TRUE(core_->events.empty() && core_->packets.empty());
}

TEST_F(TlsLink, ALinkThatSendsNothingAsksItsOwnerBeforeAHeartbeat) {
  SetLinkTimingsForTesting({.send_idle = base::TimeDelta::FromMilliseconds(20)});
  core_ = StandInCore::Create({}, kLinkTls);
  core_->allow_heartbeats = false;
  TransportServer server(kLinkTls, authority_.IssueForLoopback());
  core_->LogIn(server.links);
  ASSERT_TRUE(WaitUntil([this] { return core_->heartbeat_questions == 1; }));
  // The owner said no, so the question must not have been followed by a heartbeat.
  EXPECT_EQ(server.links.Count(kLinkService, kHeartbeatCommand), 0u);

  core_->allow_heartbeats = true;
  // Another packet goes out, and the quiet time after it now brings a heartbeat.
  core_->Send(6, 23);
  server.links.Expect(kLinkService, kHeartbeatCommand);
}

}  // namespace
}  // namespace kiv_test
