#include "tests/server/link_transports.h"

#include <utility>

#include "tests/server/websocket_stream.h"

namespace kiv_test {

LinkServer::Options OverTls(const Certificate& certificate) {
  return {
      .enciphered = false,
      .transport = [context = MakeTlsServerContext(certificate)](std::shared_ptr<Stream> stream) {
        return AcceptTls(std::move(stream), context.get());
      }};
}

LinkServer::Options OverWebSocket(const std::optional<Certificate>& certificate) {
  LinkServer::Options options{.enciphered = false};
  if (certificate) options = OverTls(*certificate);
  options.transport = [tls = options.transport](std::shared_ptr<Stream> stream) {
    return WebSocketStream::Accept(tls ? tls(std::move(stream)) : std::move(stream));
  };
  return options;
}

}  // namespace kiv_test
