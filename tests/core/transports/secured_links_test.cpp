// What the TLS, WebSocket and QUIC sockets have in common.

#include "core_basics/global_config.h"
#include "net/base/host_resolver.h"
#include "tests/core/transports/transport_test.h"
#include "tests/support/process.h"

namespace kiv_test {
namespace {

using namespace base::core;
using namespace std::string_literals;
using testing::ElementsAre;
using testing::StartsWith;

// Runs each test once per link type. Where the three links differ on purpose, the test states the
// difference through Expected, so a change in one link's behaviour shows up as a change to one
// argument.
class SecuredLink : public TransportTest, public testing::WithParamInterface<uint32_t> {
 protected:
  // For each of the three links.
  template <typename T>
  T Expected(T quic, T websocket, T tls) const {
    // The arguments go in the order QUIC, WebSocket, TLS, and a type that is neither of the first
    // two gets the last.
    return GetParam() == kLinkQuic ? quic : GetParam() == kLinkWebSocket ? websocket : tls;
  }

  TransportServer peer_{GetParam(), authority_.IssueForLoopback()};
};

TEST_P(SecuredLink, AcceptsABadCertificateOnlyUnderTheOptionForIt) {
  const Certificate self_signed = SelfSigned({"localhost", "127.0.0.1"});
  const Certificate wrong_name = authority_.Issue("other.example", {"other.example"});
  const Certificate unknown_issuer = CertificateAuthority().IssueForLoopback();
  // The two options do not mean the same to each link. QUIC accepts none of these certificates
  // under either. WebSocket takes a self-signed one under the first option and a wrong name under
  // the second, but still refuses an unknown issuer under both. TLS ignores the first option here
  // and accepts all three kinds under the second.
  const struct {
    const char* name;
    const Certificate& certificate;
    bool allow_self_signed, skip_host_check, accepted;
  } cases[] = {
      {"self-signed", self_signed, false, false, false},
      {"self-signed, allowed", self_signed, true, false, Expected(false, true, false)},
      {"self-signed, skipped", self_signed, false, true, Expected(false, false, true)},
      {"wrong name", wrong_name, false, false, false},
      {"wrong name, self-signed allowed", wrong_name, true, false, false},
      {"wrong name, skipped", wrong_name, false, true, Expected(false, true, true)},
      {"unknown issuer, both", unknown_issuer, true, true, Expected(false, false, true)},
  };
  for (const auto& [name, certificate, allow_self_signed, skip_host_check, accepted] : cases) {
    GlobalConfig::GetInstance()->allowSelfSignedCert = allow_self_signed;
    GlobalConfig::GetInstance()->skipHostCertCheck = skip_host_check;
    const TransportServer server(GetParam(), certificate);
    const auto socket = Connect(GetParam(), server.port());
    const std::string outcome = core_->events.Pop();
    EXPECT_THAT(outcome, StartsWith(accepted ? "connect 0" : "disconnect 3")) << name;
    // A timeout also begins with "disconnect 3", but would mean that the handshake hung and the
    // certificate was not what ended it.
    EXPECT_NE(outcome, "disconnect 3 timeout") << name;
    // Ends an accepted connection without a report, so the queue is empty for the next case.
    socket->Uninit();
    EXPECT_TRUE(core_->events.empty()) << name;
  }
}

TEST_P(SecuredLink, ChecksTheNameInTheLinkAddressWhileItDialsTheAddressFoundForIt) {
  // Each name resolves to the same address, so the two rounds differ only in the name that is
  // checked against the certificate.
  net::SetHostResolverForTesting([](const std::string&) { return std::vector{"0.0.0.0"s}; });
  const TransportServer server(GetParam(), authority_.Issue("chat", {"chat.example"}));
  for (const auto& [link_address, code, report] :
       {std::tuple{"chat.example", "0", "connect 0"}, {"other.example", "3", "disconnect 3"}}) {
    // A new core for each round starts with an empty queue, so the two events taken are this
    // round's attempt and its outcome.
    core_ = StandInCore::Create({}, GetParam());
    core_->Connect(link_address, server.port());
    EXPECT_THAT(core_->events.Take(2),
                ElementsAre(StartsWith("attempt [0.0.0.0] "s + code), StartsWith(report)))
        << link_address;
  }
}

TEST_P(SecuredLink, ReportsEachEndingOnceWithItsOwnCode) {
  core_->report_close = true;
  // What the peer or the owner does, and the code that must follow. WebSocket reports 0 for all
  // four. QUIC tells an orderly close (0) from a reset (1). TLS passes on the owner's reason, 4,
  // where QUIC reports 5.
  const struct {
    std::function<void(ILinkSocket&, LinkConnection&)> end;
    int code;
  } endings[] = {
      {[](auto&, auto& link) { link.Close(); }, Expected(0, 0, 1)},
      {[](auto&, auto& link) { link.Reset(); }, Expected(1, 0, 1)},
      {[](auto& socket, auto&) { socket.Vandalism(); }, Expected(5, 0, 1)},
      {[](auto& socket, auto&) { socket.Close(kHeartbeatFailed); }, Expected(5, 0, 4)},
  };
  // One socket for all, which shows that it can connect again.
  const auto socket = MakeSocket(GetParam());
  for (const auto& [end, code] : endings) {
    socket->Connect({.target = "127.0.0.1", .host = "localhost", .port = peer_.port()});
    const auto link = LogIn(*socket, peer_.links).link;
    // One whole packet and the start of another, so each ending meets a half-filled buffer. The
    // leftover must not turn into a parse error or a packet.
    link->SendBytes(Encode({.service = 13, .command = 7}) + "\x09half");
    // Waiting for the whole packet makes sure that the link was reading before it is ended.
    EXPECT_EQ(core_->packets.Pop().command, 7);
    end(*socket, *link);
    EXPECT_EQ(core_->events.Pop(), "disconnect " + std::to_string(code));
    EXPECT_TRUE(link->WaitClosed());
    // The connection has already ended, so this must report nothing. A second report would be
    // popped by the next round's LogIn in place of "connect 0".
    socket->Close(kClosedByOwner);
  }
  socket->Uninit();
  EXPECT_TRUE(core_->events.empty());

  ConnectedLinkAddress address;
  socket->GetConnectedAddress(address);
  // The address outlasts Uninit. TLS gives the host name, the other two the address that was
  // dialled.
  EXPECT_EQ(address.address, Expected("127.0.0.1", "127.0.0.1", "localhost"));
  LinkFrame frame(kLoginService, kLoginCommand);
  EXPECT_FALSE(socket->Send(frame, kbase::Voidmable()));
}

TEST_P(SecuredLink, APacketWhoseHandlerThrowsIsSkippedOrEndsATlsLink) {
  const auto socket = Connect(GetParam(), peer_.port());
  // Both packets go out in one write, so the good one follows directly on the one whose handler
  // throws. TLS drops it along with the link; the others still deliver it.
  LogIn(*socket, peer_.links)
      .link->SendBytes(Encode({.service = 13, .command = RecordingCallback::kPoisonCommand}) +
                       Encode({.service = 13, .command = 7}));
  EXPECT_EQ(core_->events.Pop(), "parse error");
  if (GetParam() == kLinkTls) {
    EXPECT_EQ(core_->events.Pop(), "disconnect 2");
    EXPECT_TRUE(core_->packets.empty());
  } else {
    EXPECT_EQ(core_->packets.Pop().command, 7);
  }
}

TEST_P(SecuredLink, ASilentPeerGetsItsCountOfHeartbeats) {
  const auto brief = base::TimeDelta::FromMilliseconds(20);
  // Set before the core is created, so that its link works with the short times: 20 ms of silence
  // and 200 ms between heartbeats.
  SetLinkTimingsForTesting({.receive_idle = brief, .heart_ping_retry = brief * 10});
  GlobalConfig::GetInstance()->heartPingTimeout = 200;
  peer_.links.Ignore(kLinkService, kHeartbeatCommand);
  core_ = StandInCore::Create({}, GetParam());
  core_->Connect("0.0.0.0", peer_.port());
  ASSERT_EQ(core_->events.Take(2).back(), "connect 0");
  core_->Send(kLoginService, kLoginCommand);
  const Request login = peer_.links.Expect(kLoginService, kLoginCommand);
  // Switched on only between the login request and its reply, so connecting and logging in still
  // run with ordinary delays.
  core_->run_tasks_at_once = true;
  login.Reply(kSuccess);

  using Events = std::vector<std::string>;
  // TLS reports each of its six heartbeats to the core, the others only one event for the whole
  // series. The final codes 5, 0 and 4 are those that Close(kHeartbeatFailed) gives in
  // ReportsEachEndingOnceWithItsOwnCode.
  const auto events = Expected<Events>(
      {"ping 0/0", "disconnect 5"}, {"ping 0/0", "disconnect 0"},
      {"ping 1/6", "ping 2/6", "ping 3/6", "ping 4/6", "ping 5/6", "ping 6/6", "disconnect 4"});
  EXPECT_EQ(core_->events.Take(events.size()), events);
  // Once the link is closed no more heartbeats can arrive, so the count below is final.
  ASSERT_TRUE(login.link->WaitClosed());
  EXPECT_EQ(peer_.links.Count(kLinkService, kHeartbeatCommand), Expected(5u, 5u, 6u));
}

TEST_P(SecuredLink, MayBeLetGoByItsOwnCallback) {
  struct Owner : RecordingCallback {
    // Lets go of the last reference while the socket is still in the middle of this call, so the
    // socket must not need itself afterwards.
    void OnReceivePacket(const kbase::Unpack&) override { socket = nullptr; }
    Guarded<std::shared_ptr<ILinkSocket>> socket;
  };
  const size_t threads = ThreadCount();
  const auto owner = std::make_shared<Owner>();
  auto socket = Connect(GetParam(), peer_.port());
  const auto link = LogIn(*socket, peer_.links).link;
  // Only after LogIn, which waits for "connect 0" in the queue of core_.
  socket->SetCallback(owner);
  // Moved and not copied: with a second reference here, the callback would not destroy the socket.
  owner->socket = std::move(socket);

  link->Push(13, 7);
  EXPECT_TRUE(link->WaitClosed());
  EXPECT_TRUE(WaitUntil([&] { return ThreadCount() <= threads; }));
  EXPECT_TRUE(owner->events.empty());
}

TEST_P(SecuredLink, MayBeLetGoWhileItConnects) {
  const size_t threads = ThreadCount();
  const DeadPort hanging(DeadPort::Manner::kHangs);
  if (peer_.quic) peer_.quic->lose_every = 1;
  // The returned pointer is dropped at the end of this statement, with the connect still under
  // way. QUIC gets there by losing each datagram, the others by a port that hangs.
  Connect(GetParam(), peer_.quic ? peer_.port() : hanging.port());
  EXPECT_TRUE(WaitUntil([&] { return ThreadCount() <= threads; }));
  EXPECT_TRUE(core_->events.empty());
}

// The link's name becomes part of the test's name, so it has to be unique and made of letters,
// digits and underscores. GoogleTest wants it as a std::string.
INSTANTIATE_TEST_SUITE_P(, SecuredLink, testing::Values(kLinkQuic, kLinkWebSocket, kLinkTls),
                         [](const auto& link) {
                           return std::string(LinkTypeToString(link.param));
                         });

}  // namespace
}  // namespace kiv_test
