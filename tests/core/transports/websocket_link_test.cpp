#include "core/link/link_websocket.h"

#include "core_basics/global_config.h"
#include "tests/core/transports/transport_test.h"
#include "tests/server/websocket_stream.h"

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
    for (int i = 0; i < 2; ++i) seen.Push(ToHex(peer->ReadFrame().payload));
  });
  const auto socket = Connect(kLinkWebSocket, server.port(), "link.example");
  for (const uint8_t command : {2, 3}) {
    LinkFrame frame(kLinkService, command);
    EXPECT_TRUE(socket->Send(frame, kbase::Voidmable()));
  }

  EXPECT_THAT(seen.Pop(), testing::AllOf(testing::StartsWith("GET /websocket "),
                                         HasSubstr("\r\nHost: link.example\r\n"),
                                         testing::ContainsRegex("Origin: .*link.example\r\n"),
                                         HasSubstr("\r\nSec-WebSocket-Protocol: kiv\r\n")));
  EXPECT_THAT(seen.Take(2), testing::ElementsAre("050102000000", "050103000000"));
}

TEST_F(WebSocketLink, AFailedConnectCarriesTheTransportsMessageAndOneWithoutInitIsIgnored) {
  const DeadPort nobody;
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

}  // namespace
}  // namespace kiv_test
