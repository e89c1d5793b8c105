// The listeners of the links that leave security to their transport:
//
//   LinkServer server(OverTls(authority.IssueForLoopback()));
//
// QUIC has one of its own, in quic/quic_server.h.
#pragma once

#include <optional>

#include "tests/server/certificates.h"
#include "tests/server/link_server.h"

namespace kiv_test {

LinkServer::Options OverTls(const Certificate& certificate);
// Without a certificate the WebSocket is not inside TLS.
LinkServer::Options OverWebSocket(const std::optional<Certificate>& certificate);

}  // namespace kiv_test
