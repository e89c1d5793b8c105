#include "tests/core/transports/transport_test.h"

#include "core/link/link_socket_factory.h"
#include "core/link/quic_plugin.h"
#include "core_basics/global_config.h"
#include "extension/encrypt/openssl_context.h"
#include "tests/server/link_transports.h"

namespace kiv_test {
namespace {

using namespace base::core;

// A socket that is let go in the middle of a report leaves its thread to end by itself. If the
// local server were the first to use OpenSSL, the exit would clean OpenSSL up beneath that thread.
[[maybe_unused]] const OSSL_LIB_CTX* const kLibraryGoesFirst = kbase::GetOpenSslContext();

LinkServer::Options OptionsFor(uint32_t link_type, const Certificate& certificate) {
  if (link_type == kLinkTls) return OverTls(certificate);
  if (link_type == kLinkWebSocket) return OverWebSocket(certificate);
  return {.enciphered = link_type == kLinkTcp};
}

}  // namespace

TrustedAuthority::TrustedAuthority() {
  const std::string file = folder_.path() + "/authority.pem";
  WriteFile(file, pem());
  GlobalConfig::GetInstance()->SetClientCAFilePath(file);
  SetQuicPluginForTesting({.folder = KIV_QUIC_FOLDER, .extra_ca_file = file});
}

TrustedAuthority::~TrustedAuthority() { SetQuicPluginForTesting({}); }

TransportServer::TransportServer(uint32_t link_type, const Certificate& certificate)
    : links(OptionsFor(link_type, certificate)) {
  if (link_type == kLinkQuic) quic.emplace(certificate, [this](auto peer) { links.Serve(peer); });
}

std::shared_ptr<ILinkSocket> TransportTest::MakeSocket(uint32_t link_type) {
  const auto socket = CreateLinkSocket(core_, link_type, kIPv4, nullptr);
  socket->SetCallback(core_);
  return socket;
}

std::shared_ptr<ILinkSocket> TransportTest::Connect(uint32_t link_type, uint16_t port,
                                                    const std::string& host) {
  const auto socket = MakeSocket(link_type);
  socket->Connect({.target = "127.0.0.1", .host = host, .port = port, .timeout_ms = 30000});
  return socket;
}

Request TransportTest::LogIn(ILinkSocket& socket, LinkServer& server, std::string_view body) {
  EXPECT_EQ(core_->events.Pop(), "connect 0");
  LinkFrame login(kLoginService, kLoginCommand);
  EXPECT_TRUE(socket.Send(login, kbase::Rawmable(body)));
  return server.Expect(kLoginService, kLoginCommand);
}

}  // namespace kiv_test
