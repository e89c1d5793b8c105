#pragma once

#include <ngtcp2/ngtcp2.h>
#include <sys/socket.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "base/win/scoped_handle.h"
#include "net/base/ip_endpoint.h"
#include "quic_client/quic_client.h"
#include "quic_client/send_buffer.h"
#include "quic_client/tls_session.h"

namespace quicclient {

// Nanoseconds of the steady clock, as ngtcp2 counts them.
ngtcp2_tstamp Now();

// Thrown when a session cannot go on. The server has been told, if it can be.
class SessionEnded : public std::runtime_error {
 public:
  SessionEnded(Error error, const std::string& reason) : runtime_error(reason), error_(error) {}
  Error error() const { return error_; }

 private:
  Error error_;
};

// QUIC with one address of a server: the UDP socket, the protocol's state and the one stream. It
// never waits and calls nobody; its owner polls the socket and collects what has arrived. One
// thread. The constructor, Receive and Transmit throw SessionEnded.
class Session {
 public:
  // `tls` must be fresh, and must outlive the session.
  Session(const net::IPEndPoint& server, const QuicConfig& config, ngtcp2_tstamp handshake_deadline,
          TlsSession& tls);
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  int descriptor() const { return socket_.Get(); }
  // When Transmit is due even if nothing has happened.
  ngtcp2_tstamp next_timer() const { return ngtcp2_conn_get_expiry(connection_.get()); }
  bool established() const { return ngtcp2_conn_get_handshake_completed(connection_.get()); }

  // Takes in the datagrams that wait.
  void Receive();
  std::string TakeReceived() { return std::exchange(received_, {}); }

  void Queue(std::string bytes) { outgoing_.Append(std::move(bytes)); }
  // Runs the timers that are due, and sends what congestion and flow control allow.
  void Transmit();

  // Tells the server that we are leaving.
  void Close();

 private:
  static ngtcp2_callbacks Callbacks();
  void OpenSocket(const net::IPEndPoint& server);
  void OpenStream();
  bool SendPacket(ngtcp2_tstamp now);
  void SendClose(const ngtcp2_connection_close_error& reason);
  void CheckSocketError(int error) const;
  [[noreturn]] void Fail(int library_error);

  TlsSession& tls_;
  base::win::ScopedHandle socket_;
  ngtcp2_path_storage path_{};
  SendBuffer outgoing_;
  std::string received_;
  int64_t stream_id_ = -1;
  bool stream_ended_ = false;  // By the server.
  bool stream_reset_ = false;
  std::unique_ptr<ngtcp2_conn, void (*)(ngtcp2_conn*)> connection_{nullptr, ngtcp2_conn_del};
};

}  // namespace quicclient
