#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "core/link/link_socket_interface.h"
#include "core/link/link_timings.h"
#include "tests/core/link/link_test.h"
#include "tests/server/certificates.h"
#include "tests/server/quic/quic_server.h"

namespace kiv_test {

// An authority that the links trust for as long as the object lives.
class TrustedAuthority : public CertificateAuthority {
 public:
  TrustedAuthority();
  ~TrustedAuthority();

 private:
  const TempDir folder_;
};

// The local server behind the listener of one LinkType.
struct TransportServer {
  TransportServer(uint32_t link_type, const Certificate& certificate);

  uint16_t port() const { return quic ? quic->port() : links.port(); }

  LinkServer links;
  std::optional<QuicServer> quic;
};

// For sockets that report straight to a stand-in core, with no link service between them.
class TransportTest : public LinkTest {
 protected:
  // To 127.0.0.1, known as `host`.
  std::shared_ptr<base::core::ILinkSocket> Connect(uint32_t link_type, uint16_t port,
                                                   const std::string& host = "localhost");
  std::shared_ptr<base::core::ILinkSocket> MakeSocket(uint32_t link_type);
  // Waits for the connect, sends a login and answers what the server got.
  Request LogIn(base::core::ILinkSocket& socket, LinkServer& server, std::string_view body = {});

  const TrustedAuthority authority_;
};

}  // namespace kiv_test
