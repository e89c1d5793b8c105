/*
 * Checks a single link over real TCP connections: heartbeats and idle timers, large and damaged
 * input, writes to a slow reader, and the ways a link ends. Many tests reach the socket through a
 * core and its link service, while MakeSocket gives others a LinkSocket that reports to its
 * callback directly. Reports and packets pass from the link's own thread through inboxes, so tests
 * wait for an event rather than sleep for a time.
 */
#include "core/link/link_socket.h"

#include <chrono>

#include "core_basics/global_config.h"
#include "tests/core/link/link_test.h"
#include "tests/support/process.h"

namespace kiv_test {
namespace {

using namespace std::chrono_literals;
using base::TimeDelta;
using base::core::GlobalConfig;
using base::core::LinkFrame;
using base::core::LinkSocket;
using base::core::SetLinkTimingsForTesting;
using testing::ElementsAre;
using testing::IsEmpty;

constexpr TimeDelta kBrief = TimeDelta::FromMilliseconds(20);

class LinkSocketTest : public LinkTest {
 protected:
  // A socket that reports straight to the core, with no link service between them.
  std::shared_ptr<LinkSocket> MakeSocket() {
    auto socket = std::make_shared<LinkSocket>(core_, kLinkService, kLoginService);
    socket->SetCallback(core_);
    socket->Init();
    return socket;
  }

  static base::core::LinkAddress To(uint16_t port) {
    return {.target = "127.0.0.1", .host = "127.0.0.1", .port = port, .timeout_ms = 30000};
  }

  static bool SendLogin(LinkSocket& socket) {
    LinkFrame login(kLoginService, kLoginCommand);
    return socket.Send(login, kbase::Voidmable());
  }
};

TEST_F(LinkSocketTest, AHeartbeatIsSixBytes) {
  Inbox<std::string> heartbeats;
  const TcpServer listener([&](const std::shared_ptr<Stream>& stream) {
    const auto read = [&](size_t size) {
      std::string bytes(size, '\0');
      // Byte by byte, because one Read may return less than was asked for.
      for (char& byte : bytes) stream->Read(&byte, 1);
      return bytes;
    };
    const Packet handshake = Decode(read(Reader(read(2)).Varint()));
    Reader body(handshake.body);
    body.Map();
    const std::string content = ServerKey::Default().Decipher(KeyScheme::kRsa, body.rest());
    // Enciphering again deciphers, as RC4 applies the same key stream both ways. The login went
    // inside the handshake, so the next 12 bytes are two heartbeats: each is the length 5 and a
    // five-byte header without a body.
    heartbeats.Push(ToHex(Encipher(Cipher::kRc4, Reader(content).Map().at(0), read(12))));
  });
  core_->Connect("0.0.0.0", listener.port());
  core_->events.Take(2);
  core_->Send(kLoginService, kLoginCommand);
  core_->link().SendEmptyPacket();
  core_->link().PostSendEmptyPacket();
  EXPECT_EQ(heartbeats.Pop(), "050102000000050102000000");
}

TEST_F(LinkSocketTest, ASilentServerGetsSixHeartbeatsAndIsGivenUp) {
  SetLinkTimingsForTesting({.receive_idle = kBrief, .heart_ping_retry = kBrief});
  GlobalConfig::GetInstance()->heartPingTimeout = 300;
  server_.Ignore(kLinkService, kHeartbeatCommand);
  const Request login = core_->LogIn(server_);
  core_->run_tasks_at_once = true;
  const auto start = std::chrono::steady_clock::now();
  login.Reply(kSuccess);

  EXPECT_EQ(core_->events.Pop(), "ping 1/6");
  // 20 ms of idling and the 300 ms time-out come before the first report. The clock is started
  // ahead of the reply, so the measured span cannot come out too short.
  EXPECT_GE(std::chrono::steady_clock::now() - start, 320ms);
  EXPECT_THAT(core_->events.Take(6), ElementsAre("ping 2/6", "ping 3/6", "ping 4/6", "ping 5/6",
                                                 "ping 6/6", "disconnect 4"));
  ASSERT_TRUE(login.link->WaitClosed());
  EXPECT_EQ(server_.Count(kLinkService, kHeartbeatCommand), 6u);
}

TEST_F(LinkSocketTest, AnyAnswerStartsTheLadderAfresh) {
  // The hour between retries holds the ladder on its first step. Each push has to put it back
  // there: without that, the second round would not report 1/6 again.
  SetLinkTimingsForTesting({.receive_idle = kBrief, .heart_ping_retry = TimeDelta::FromHours(1)});
  GlobalConfig::GetInstance()->heartPingTimeout = 20;
  server_.Ignore(kLinkService, kHeartbeatCommand);
  const auto link = core_->LogIn(server_).link;
  for (size_t round = 1; round <= 3; ++round) {
    link->Push(13, 7);
    EXPECT_EQ(core_->events.Pop(), "ping 1/6");
    server_.Expect(kLinkService, kHeartbeatCommand);
    server_.Expect(kLinkService, kHeartbeatCommand);
    EXPECT_EQ(server_.Count(kLinkService, kHeartbeatCommand), 2 * round);
  }
}

TEST_F(LinkSocketTest, ALinkThatSendsNothingHeartbeatsWhenItsOwnerAllows) {
  SetLinkTimingsForTesting({.send_idle = kBrief});
  core_->allow_heartbeats = false;
  core_->LogIn(server_);
  // The question must have been asked before a count of 0 means anything.
  ASSERT_TRUE(WaitUntil([this] { return core_->heartbeat_questions == 1; }));
  EXPECT_EQ(server_.Count(kLinkService, kHeartbeatCommand), 0u);

  core_->allow_heartbeats = true;
  core_->Send(6, 23);
  EXPECT_EQ(core_->packets.Take(3).back().command, kHeartbeatCommand);
}

TEST_F(LinkSocketTest, ALargePacketReachesASlowReaderWithNoFurtherSend) {
  const auto link = core_->LogIn(server_).link;
  link->PauseReading();
  const std::string body = RandomBytes(5 << 20);
  // Three bodies of 5 MiB are far more than socket buffers usually hold, so while the server is
  // not reading, part of them waits in the link.
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(core_->Send(13, 6, body));
  // The link thread works in order: once this is through, it has written all that it could.
  link->Push(13, 7);
  core_->packets.Pop();

  link->ResumeReading();
  // Compared inside EXPECT_TRUE, so that a mismatch does not print megabytes.
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(server_.Expect(13, 6).body == body);
}

TEST_F(LinkSocketTest, TheLargestPacketArrivesAndALargerOneEndsTheLink) {
  // The limit of 20971520 counts the five header bytes too.
  constexpr size_t kLargestBody = 20971520 - 5;
  for (const Cipher cipher : {Cipher::kRc4, Cipher::kAes128}) {
    UseCiphers(KeyScheme::kRsa, cipher);
    const auto link = core_->LogIn(server_).link;
    link->Push(13, 7, std::string(kLargestBody, 'x'));
    EXPECT_EQ(core_->packets.Pop().body.size(), kLargestBody);

    // One byte over the limit is refused from the length alone; no body follows.
    link->SendBytes(Writer().Varint(20971521).bytes());
    EXPECT_EQ(core_->events.Pop(), "disconnect 1");
    EXPECT_TRUE(link->WaitClosed());
  }
}

TEST_F(LinkSocketTest, ADamagedBlockStreamEndsTheLinkAfterWhatWasSound) {
  // A length that does not end within four bytes; a length of 20971520 + 17, one more than the
  // limit plus a 16-byte block; 17 bytes, which do not fill whole blocks; and a unit without
  // content.
  const std::string damages[] = {
      "\x80\x80\x80\x80",
      Writer().Varint(20971537),
      Writer().Text("not whole blocks."),
      Writer().Text(""),
  };
  UseCiphers(KeyScheme::kRsa, Cipher::kSm4);
  for (const std::string& damage : damages) {
    const auto link = core_->LogIn(server_).link;
    const std::string sound = link->Seal(Encode({.service = 13, .body = "sound"}));
    // The sound unit after the damage must be ignored, so one packet arrives, not two.
    link->SendWire(sound + damage + sound);
    EXPECT_EQ(core_->events.Pop(), "disconnect 2") << ToHex(damage);
    EXPECT_EQ(core_->packets.Drain().size(), 1u);
    EXPECT_TRUE(link->WaitClosed());
  }
}

TEST_F(LinkSocketTest, BytesBeforeTheHandshakeAreDroppedAndTheLinkStaysUp) {
  SetLinkTimingsForTesting({.receive_idle = kBrief});
  core_->allow_heartbeats = false;
  core_->Connect("0.0.0.0", server_.port());
  core_->events.Take(2);
  server_.NextConnection()->SendWire(Encode({.service = 13, .body = "early"}));
  // The question comes from the link's idle timer, so the link is still up at this point.
  ASSERT_TRUE(WaitUntil([this] { return core_->heartbeat_questions > 0; }));

  core_->Send(kLoginService, kLoginCommand);
  server_.Expect(kLoginService, kLoginCommand).Reply(kSuccess, "welcome");
  // The early packet would come out first here if it had been kept.
  EXPECT_EQ(core_->packets.Pop().body, "welcome");
}

TEST_F(LinkSocketTest, EachWayOfEndingIsReportedOnceAtMost) {
  using End = std::function<void(base::core::ILinkService&, LinkConnection&)>;
  const End release = [](auto& client, auto&) { client.ReleaseSocket(); };
  // A close or reset by the server and a vandalized socket report 1. A release reports 5 if the
  // owner wants closes reported, and CloseSocket is silent even then.
  const struct {
    End end;
    bool report_close;
    std::vector<std::string> reports;
  } cases[] = {
      {[](auto&, auto& server) { server.Close(); }, false, {"disconnect 1"}},
      {[](auto&, auto& server) { server.Reset(); }, false, {"disconnect 1"}},
      {[](auto& client, auto&) { client.VandalizeSocket(); }, true, {"disconnect 1"}},
      {release, true, {"disconnect 5"}},
      {release, false, {}},
      {[](auto& client, auto&) { client.CloseSocket(); }, true, {}},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(&test - cases);
    const auto core = StandInCore::Create();
    core->report_close = test.report_close;
    const auto link = core->LogIn(server_).link;
    test.end(core->link(), *link);
    EXPECT_EQ(core->events.Take(test.reports.size()), test.reports);

    // Further ways of ending a finished link must add no report.
    core->link().VandalizeSocket();
    core->link().ReleaseSocket();
    core->link().Uninit();
    EXPECT_TRUE(link->WaitClosed());
    EXPECT_THAT(core->events.Drain(), IsEmpty());
    EXPECT_FALSE(core->Send(13, 6));
  }
}

TEST_F(LinkSocketTest, AFailedWriteDoesNotLoseTheServersLastWords) {
  // Queues a write on the link's thread and keeps that busy until the server has hung up.
  struct SlowCallback : RecordingCallback {
    void OnReceivePacket(const kbase::Unpack& packet) override {
      // The exchange empties first_time, so the hold-up runs for the first packet and not again
      // for the second.
      if (const auto hold_up = std::exchange(first_time, nullptr)) hold_up();
      RecordingCallback::OnReceivePacket(packet);
    }
    std::function<void()> first_time;
  };
  const auto callback = std::make_shared<SlowCallback>();
  const auto socket = MakeSocket();
  // Runs on the link's thread while it delivers the login's answer. The write queued here cannot
  // go out until this returns, and by then the server has pushed a packet and reset the
  // connection, so the write fails with that packet still unread.
  callback->first_time = [&] {
    SendLogin(*socket);
    const auto link = server_.NextConnection();
    link->Push(13, 3);
    link->Reset();
  };
  server_.Answer(kLoginService, kLoginCommand, kSuccess);
  socket->SetCallback(callback);
  socket->Connect(To(server_.port()));
  ASSERT_EQ(callback->events.Pop(), "connect 0");
  SendLogin(*socket);

  EXPECT_EQ(callback->events.Pop(), "disconnect 1");
  // The login's answer and the packet pushed before the reset.
  EXPECT_EQ(callback->packets.size(), 2u);
}

TEST_F(LinkSocketTest, CanConnectAgainWithANewSession) {
  const DeadPort hanging(DeadPort::Manner::kHangs);
  core_->report_close = true;
  const auto socket = MakeSocket();
  socket->Connect(To(hanging.port()));
  // Still connecting: a send is refused, and closing at this stage gives report 3.
  EXPECT_FALSE(SendLogin(*socket));
  socket->Close(base::core::kClosedByOwner);
  EXPECT_EQ(core_->events.Pop(), "disconnect 3");

  std::set<std::string> session_keys;
  for (int round = 0; round < 2; ++round) {
    socket->Connect(To(server_.port()));
    ASSERT_EQ(core_->events.Pop(), "connect 0");
    ASSERT_TRUE(SendLogin(*socket));
    const auto link = server_.Expect(kLoginService, kLoginCommand).link;
    session_keys.insert(link->handshake().session_key);
    // Half a packet stays behind, and must not spoil the next connection.
    link->SendBytes(Encode({.body = "whole"}) + Encode({.body = "half"}).substr(0, 5));
    EXPECT_EQ(core_->packets.Pop().body, "whole");
  }
  EXPECT_EQ(session_keys.size(), 2u);
  socket->Uninit();
  EXPECT_FALSE(SendLogin(*socket));
}

TEST_F(LinkSocketTest, MayBeReleasedFromItsOwnReport) {
  struct Releaser : RecordingCallback {
    void OnConnect(uint32_t) override {
      // Takes the reference that the test handed over and drops it at once, so the socket is
      // released on the very thread that is reporting.
      sockets.Pop();
      events.Push("released");
    }
    Inbox<std::shared_ptr<LinkSocket>> sockets;
  };
  const auto callback = std::make_shared<Releaser>();
  auto socket = MakeSocket();
  socket->SetCallback(callback);
  socket->Connect(To(server_.port()));
  // Moved, not copied, since a reference kept here would put off the release until the test ends.
  callback->sockets.Push(std::move(socket));
  EXPECT_EQ(callback->events.Pop(), "released");
  EXPECT_TRUE(server_.NextConnection()->WaitClosed());
  EXPECT_TRUE(WaitUntil([] {
    return std::ranges::none_of(ThreadNames(), [](auto& name) { return name.starts_with("Link"); });
  }));
}

}  // namespace
}  // namespace kiv_test
