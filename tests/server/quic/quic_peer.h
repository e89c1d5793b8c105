#pragma once

#include <gnutls/gnutls.h>
#include <ngtcp2/ngtcp2.h>
#include <ngtcp2/ngtcp2_crypto.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <span>
#include <string>
#include <string_view>

#include "tests/server/certificates.h"
#include "tests/server/socket.h"

namespace kiv_test {

// What the connections of one server have in common.
struct QuicIdentity {
  QuicIdentity(const Certificate& certificate, std::string alpn);
  ~QuicIdentity();

  std::string alpn;
  gnutls_certificate_credentials_t credentials = nullptr;
  gnutls_datum_t ticket_key{};
};

// The server's end of one QUIC connection. The server's thread drives the protocol, and others use
// it as the Stream that the client opens. What is written before the client has sent anything
// waits.
class QuicPeer final : public Stream {
 public:
  using Datagram = std::span<const uint8_t>;

  // `wake` asks the server's thread for a Transmit, and is not called after the end.
  QuicPeer(QuicIdentity& identity, const ngtcp2_pkt_hd& initial, const ngtcp2_path& path,
           std::function<void()> wake);
  ~QuicPeer() override;

  // The server's thread. True when this datagram completes the handshake.
  bool Receive(Datagram datagram);
  // Answers in how many milliseconds it is due again.
  int Transmit(const std::function<void(Datagram)>& send);
  bool resumed() const { return gnutls_session_is_resumed(tls_); }
  bool ended();

  size_t Read(char* buffer, size_t size) override;
  bool Write(std::string_view bytes) override;
  void Close() override { RequestClose(/*abruptly=*/false); }
  // The client sees an application error, and what is still unsent is lost.
  void Reset() override { RequestClose(/*abruptly=*/true); }

 private:
  static ngtcp2_callbacks Callbacks();
  void SetUpTls(QuicIdentity& identity);
  void RequestClose(bool abruptly);
  void SendPackets(const std::function<void(Datagram)>& send);
  void Check(ngtcp2_ssize result);

  const std::function<void()> wake_;
  ngtcp2_path_storage path_{};
  ngtcp2_crypto_conn_ref reference_{};
  gnutls_session_t tls_ = nullptr;
  ngtcp2_conn* connection_ = nullptr;

  std::mutex mutex_;
  std::condition_variable changed_;
  int64_t stream_id_ = -1;
  std::string received_;
  size_t received_read_ = 0;
  std::deque<std::string> written_;  // All of it, since ngtcp2 may read it again.
  std::deque<std::string_view> unsent_;
  uint64_t unacknowledged_ = 0;
  ngtcp2_connection_close_error goodbye_{};
  bool closing_ = false;
  bool ended_ = false;
};

}  // namespace kiv_test
