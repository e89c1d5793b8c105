/*
 * Tests the QUIC socket and its plugin against a local QUIC server that can drop datagrams and
 * records whether a connection was resumed. Settings reach the socket through the A/B-test client:
 * AssignVariates feeds it a canned reply, and connections made afterwards use the result, so a
 * test assigns before it connects. Most tests then read the outcome from the event queue of core_,
 * where an unexpected extra event would be taken for the next one.
 */
#include "core/abtest/abtest.h"
#include "core/link/link_quic_socket.h"
#include "core/link/quic_plugin.h"
#include "extension/file/file_util.h"
#include "tests/core/transports/transport_test.h"
#include "tests/support/log_capture.h"
#include "tests/support/process.h"

namespace kiv_test {
namespace {

using namespace base::core;

class QuicLink : public TransportTest {
 protected:
  // The assignment is kept by GetABTest() and not by the fixture, so it has to be replaced here or
  // it would reach the next test.
  ~QuicLink() override { AssignVariates(""); }

  // As if the service had answered the A/B-test client's pull with these.
  static void AssignVariates(const std::string& variates) {
    const std::string reply = R"({"code": 200, "data": {"abtInfo": {"experiments": [
        {"experimentKey": "quic_connection", "schemeKey": "open_flow", "variates": [)" +
                              variates + "]}]}}}";
    // The callback is in place before Init, so that a pull made there already gets this reply. It
    // holds its own copy, since it outlives the call.
    GetABTest().SetHttpRequestCallback([reply](auto&&, auto, auto&&, auto, auto complete) {
      complete({.status_code = 200, .body = reply});
    });
    kbase::CreateDirectory(kbase::GetAppDataPath());
    EXPECT_TRUE(GetABTest().Init("app-key", "", /*clean_mode=*/true));
    GetABTest().CloseDB();
  }

  // The value goes in as raw JSON: 1500 becomes a number, while \"700\" with its quotes becomes a
  // string. A text value therefore has to bring its own quotes.
  static std::string Variate(const std::string& key, const std::string& value) {
    return R"({"key": ")" + key + R"(", "value": )" + value + "}";
  }

  TransportServer peer_{kLinkQuic, authority_.Issue("server", {"localhost"})};
};

TEST_F(QuicLink, ThePluginExportsOneFunctionAndBringsNoneOfTheLibrarysDependencies) {
  const std::string plugin = KIV_QUIC_FOLDER "kiv_quic.so";
  EXPECT_EQ(RunCommand("nm -D --defined-only --format=just-symbols " + plugin).output,
            "CreateQuicClient\n");
  EXPECT_THAT(RunCommand("readelf -d " + plugin).output,
              testing::AllOf(testing::HasSubstr("libngtcp2"),
                             testing::Not(testing::ContainsRegex("libssl|libcurl|libwebsockets"))));
}

TEST_F(QuicLink, AMissingPluginIsAFailedConnect) {
  // The test's own data folder holds no plugin. The destructor of authority_ resets this setting.
  SetQuicPluginForTesting({.folder = data_folder_.path() + "/"});
  const auto socket = Connect(kLinkQuic, peer_.port());
  EXPECT_EQ(core_->events.Pop(), "connect 3");
  LinkFrame frame(kLoginService, kLoginCommand);
  // Both calls have to fail: Send is only tried once Init has answered false, and a true from
  // either fails the check.
  EXPECT_FALSE(socket->Init() || socket->Send(frame, kbase::Voidmable()));

  core_ = StandInCore::Create({}, kLinkQuic);
  core_->Connect("0.0.0.0", peer_.port());
  EXPECT_EQ(core_->events.Take(2).back(), "disconnect 3");
}

TEST_F(QuicLink, ASecondConnectionResumesButOnlyWithTheSameHostAndServer) {
  const LogCapture log;
  const auto connect_and_get_ticket = [&](TransportServer& server) {
    const std::string former = core_->GetQuicResumeInfo();
    const auto socket = Connect(kLinkQuic, server.port());
    const auto link = LogIn(*socket, server.links).link;
    // The ticket comes after the handshake, so the socket stays open until the stored one has
    // changed. Closing sooner could leave the next connection with the old ticket or none.
    EXPECT_TRUE(WaitUntil([&] { return core_->GetQuicResumeInfo() != former; }));
    socket->Close(kClosedByOwner);
    EXPECT_EQ(core_->events.Pop(), "disconnect 5");
    return server.quic->resumptions.Pop();
  };
  EXPECT_FALSE(connect_and_get_ticket(peer_));
  EXPECT_TRUE(connect_and_get_ticket(peer_));
  EXPECT_TRUE(log.Has("status: ResumedOK"));

  // The same server under a name that its certificate lacks.
  const auto impostor = MakeSocket(kLinkQuic);
  impostor->Connect({.target = "0.0.0.0", .port = peer_.port()});
  EXPECT_EQ(core_->events.Pop(), "disconnect 3");

  // A new server cannot use the ticket of the first. The login inside the lambda still has to
  // succeed, so a refused ticket costs a full handshake and not the connection.
  TransportServer restarted(kLinkQuic, authority_.IssueForLoopback());
  EXPECT_FALSE(connect_and_get_ticket(restarted));
  EXPECT_TRUE(log.Has("status: ResumedFail"));
  // A ticket cut to 40 characters must likewise lead to a full handshake.
  core_->SetQuicResumeInfo(core_->GetQuicResumeInfo().substr(0, 40));
  EXPECT_FALSE(connect_and_get_ticket(restarted));
}

TEST_F(QuicLink, RepairsLostDatagrams) {
  // The default is 3000 ms, which lost handshake datagrams and their repeats could use up.
  AssignVariates(Variate("quic_handshake_timeout", "30000"));
  peer_.quic->lose_every = 7;
  const std::string body = RandomBytes(300000);
  const auto socket = Connect(kLinkQuic, peer_.port());
  const Request login = LogIn(*socket, peer_.links, body);
  // Compared outside EXPECT_EQ, which would print both 300000-byte bodies on a mismatch.
  EXPECT_TRUE(login.body == body);
  login.Reply(kSuccess, body);
  EXPECT_TRUE(core_->packets.Pop().body == body);
}

TEST_F(QuicLink, TheIdleAndHandshakeTimeOutsEndADeadConnection) {
  AssignVariates(Variate("quic_idle_time", "1500"));
  auto socket = Connect(kLinkQuic, peer_.port());
  LogIn(*socket, peer_.links);
  // From here each datagram is lost, which also keeps the second connection below from finishing
  // its handshake. The first ends by its idle time with 4, the second by its handshake time with
  // 3.
  peer_.quic->lose_every = 1;
  EXPECT_EQ(core_->events.Pop(), "disconnect 4");

  AssignVariates(Variate("quic_handshake_timeout", "100"));
  socket = Connect(kLinkQuic, peer_.port());
  EXPECT_EQ(core_->events.Pop(), "disconnect 3 timeout");
}

TEST_F(QuicLink, RefusesAServerOfAnotherProtocol) {
  const QuicServer other(
      authority_.IssueForLoopback(), [](auto) {}, "other");
  // The certificate is good for this address, so only the protocol name is left as a ground for
  // refusal.
  const auto socket = Connect(kLinkQuic, other.port());
  EXPECT_EQ(core_->events.Pop(), "disconnect 3");
}

TEST_F(QuicLink, VariatesThatCannotBeUsedLeaveTheDefaults) {
  // Zero, a negative, a string, an array, 2^31 (one more than a signed 32-bit integer holds) and
  // null all leave 3000 in place.
  for (const char* value : {"0", "-5", "\"700\"", "[700]", "2147483648", "null"}) {
    AssignVariates(Variate("quic_handshake_timeout", value));
    EXPECT_EQ(MakeQuicConfig().handshake_timeout_ms, 3000u) << value;
  }
  AssignVariates(Variate("enable_redundant_packets", "false") + "," +
                 Variate("min_redundant_packets", "4"));
  EXPECT_FALSE(MakeQuicConfig().enable_redundant_packets);
  EXPECT_EQ(MakeQuicConfig().min_redundant_packets, 4u);
}

TEST_F(QuicLink, ThePluginsErrorsCountOnlyAfterAHandshake) {
  LinkQuicSocket socket(core_, kLinkService);
  socket.SetCallback(core_);
  // Handshake status, then the error of the close, then the report. Only under status 2 does the
  // error decide: 4 gives code 3, but 99 gives code 1. One event is popped for each pair, so
  // OnHandshake may not add one of its own.
  for (const auto& [status, error, report] : {std::tuple{0, 2u, "disconnect 3"},
                                              {3, 0u, "disconnect 3"},
                                              {1, 1u, "disconnect 3 timeout"},
                                              {2, 4u, "disconnect 3"},
                                              {2, 99u, "disconnect 1"}}) {
    socket.OnHandshake(1, status);
    socket.OnConnectionClosed(1, error);
    EXPECT_EQ(core_->events.Pop(), report);
  }
}

}  // namespace
}  // namespace kiv_test
