#pragma once

#include <openssl/types.h>

#include <string_view>

#include "net/websocket/websocket_options.h"

namespace net {

// Trusts every certificate of a PEM bundle.
void TrustCertificates(SSL_CTX* context, std::string_view bundle);

// Verifies a server's chain and name, as far as the options ask. The check of libwebsockets 4.1
// cuts an IPv6 address at its first colon, and checks no name at all when nothing is left.
bool VerifyWebSocketServer(X509_STORE_CTX* store, const WebSocketConnectOptions& options);

}  // namespace net
