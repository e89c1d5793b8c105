/*
 * Tests the WebSocket link at the level of HTTP and frames, mostly without TLS so that a local
 * server can see and shape the bytes. One part checks the upgrade request, the framing and a
 * failed connect on a bare socket. The other logs a whole client in, then sends it an endless
 * message through the server's own stream and checks that the link ends and its memory is given
 * back.
 */
#include "core/link/link_websocket.h"

#include "core_basics/global_config.h"
#include "tests/core/runtime/test_core.h"
#include "tests/core/transports/transport_test.h"
#include "tests/server/link_transports.h"
#include "tests/server/websocket_stream.h"
#include "tests/support/process.h"

namespace kiv_test {
namespace {

using namespace base::core;
using testing::HasSubstr;

using WebSocketLink = TransportTest;

TEST_F(WebSocketLink, WithoutTlsItAsksForItsPathAndSendsEachPacketAsOneMessage) {
  GlobalConfig::GetInstance()->sslConnection = false;
  Inbox<std::string> seen;
  const TcpServer server([&](auto stream) {
    const auto peer = WebSocketStream::Accept(stream);
    if (!peer) return;
    seen.Push(peer->request());
    // Exactly two frames are read, so two packets merged into one message or split over several
    // would fail the comparison below.
    for (int i = 0; i < 2; ++i) seen.Push(ToHex(peer->ReadFrame().payload));
  });
  const auto socket = Connect(kLinkWebSocket, server.port(), "link.example");
  for (const uint8_t command : {2, 3}) {
    LinkFrame frame(kLinkService, command);
    // There is no wait for "connect 0", so Send has to accept packets while the connection may
    // still be opening.
    EXPECT_TRUE(socket->Send(frame, kbase::Voidmable()));
  }

  EXPECT_THAT(seen.Pop(), testing::AllOf(testing::StartsWith("GET /websocket "),
                                         HasSubstr("\r\nHost: link.example\r\n"),
                                         testing::ContainsRegex("Origin: .*link.example\r\n"),
                                         HasSubstr("\r\nSec-WebSocket-Protocol: kiv\r\n")));
  // Each payload is a whole packet of six bytes, and the two differ only in the third, the command
  // 2 or 3.
  EXPECT_THAT(seen.Take(2), testing::ElementsAre("050102000000", "050103000000"));
}

TEST_F(WebSocketLink, AFailedConnectCarriesTheTransportsMessageAndOneWithoutInitIsIgnored) {
  const DeadPort nobody;
  // Made directly because sockets from MakeSocket connect without a call to Init. The first
  // Connect below must leave no event, so the one popped belongs to the second.
  const auto socket = std::make_shared<LinkWebsocket>(core_, kLinkService);
  socket->SetCallback(core_);
  const base::core::LinkAddress address{.target = "127.0.0.1", .port = nobody.port()};
  socket->Connect(address);
  socket->Init();
  socket->Connect(address);
  EXPECT_THAT(core_->events.Pop(), testing::MatchesRegex("disconnect 3 .+"));
  socket->Uninit();
  EXPECT_TRUE(core_->events.empty());
}

// A peer that begins a message and never ends it. The link's memory for it has a limit.
class AWebSocketMessage : public CoreTest {
 protected:
  // Turns TLS off before connecting, then carries a login through to its outcome, so that each
  // test starts on a settled link.
  AWebSocketMessage() {
    GlobalConfig::GetInstance()->sslConnection = false;
    EXPECT_EQ(client_.Connect(peer_.port(), kLinkWebSocket), 0);
    client_.Ask(kLogin);
    login_ = peer_.Expect(kRoomService, kLogin);
    client_->SetLoginStatus(login_status::kLoggedIn);
    login_.Reply(200);
    client_.room->outcomes.Pop();
  }

  // Answers how many bytes went out before the client stopped reading.
  size_t SendWithoutAnEnd(size_t size) {
    const auto stream = streams_.Pop();
    const std::string fragment(64 * 1024, 'm');
    size_t sent = 0;
    // The first frame names the type and the rest are continuations, none of them final. A failed
    // write means that the client has gone. The size is checked before each 64 KiB piece, so 21
    // MiB takes up to 336 of them.
    for (auto opcode = WebSocketStream::kBinary; sent < size;
         opcode = WebSocketStream::kContinuation) {
      if (!stream->WriteFrame({opcode, /*final=*/false, fragment})) break;
      sent += fragment.size();
    }
    return sent;
  }

  // Declared before peer_, whose connections push into it, so that it is built earlier and
  // destroyed later.
  Inbox<std::shared_ptr<WebSocketStream>> streams_;
  LinkServer peer_{[this] {
    LinkServer::Options options = OverWebSocket(std::nullopt);
    // Wraps the server's own upgrade step, copied before it is replaced, to keep hold of the
    // stream beneath the link. A failed upgrade is passed on as null and not queued.
    options.transport = [this, upgrade = options.transport](std::shared_ptr<Stream> transport) {
      auto stream = std::static_pointer_cast<WebSocketStream>(upgrade(std::move(transport)));
      if (stream) streams_.Push(stream);
      return stream;
    };
    return options;
  }()};
  TestCore client_;
  Request login_;
};

TEST_F(AWebSocketMessage, ThatGrowsPastTheLargestPacketEndsTheLinkAndIsLetGo) {
  const size_t before = HeapBytesInUse();
  constexpr size_t kMiB = 1024 * 1024;
  SendWithoutAnEnd(21 * kMiB);
  client_.disconnects.Pop();
  // Both ends live in this process, so the heap is measured only after the client has reported the
  // end and the server's side has closed.
  EXPECT_TRUE(login_.link->WaitClosed());
  // Keeping the unfinished message would cost far more than the 2 MiB allowed here for other
  // changes.
  EXPECT_LT(HeapBytesInUse(), before + 2 * kMiB);
}

}  // namespace
}  // namespace kiv_test
