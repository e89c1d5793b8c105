/*
 * Carries one QUIC connection with one stream over a UDP socket, with ngtcp2 as the protocol
 * engine. Receive feeds datagrams to ngtcp2, whose callbacks append stream bytes to received_,
 * release acknowledged bytes from outgoing_ and set the flags for the stream's end, which Receive
 * then checks. Transmit runs due timers, opens the stream once the handshake is complete and
 * writes packets from outgoing_. Errors that ngtcp2 reports to either of them go to Fail, which
 * turns them into an Error and throws SessionEnded.
 */
#include "quic_client/session.h"

#include <gnutls/crypto.h>
#include <netinet/in.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <system_error>

namespace quicclient {
namespace {

constexpr size_t kConnectionIdSize = 16;
constexpr size_t kMaxDatagramSize = NGTCP2_MAX_PMTUD_UDP_PAYLOAD_SIZE;
constexpr uint64_t kReceiveWindow = 1024 * 1024;
// Bounds one Receive, so that a flood cannot hold up acknowledgements and timers.
constexpr int kDatagramsPerReceive = 64;

bool Randomize(uint8_t* bytes, size_t size) {
  return gnutls_rnd(GNUTLS_RND_RANDOM, bytes, size) == GNUTLS_E_SUCCESS;
}

ngtcp2_cid NewConnectionId() {
  ngtcp2_cid id{.datalen = kConnectionIdSize};
  if (!Randomize(id.data, id.datalen)) throw SessionEnded(kTransportError, "no random numbers");
  return id;
}

Session& Of(void* user_data) { return *static_cast<Session*>(user_data); }

}  // namespace

ngtcp2_tstamp Now() {
  return std::chrono::nanoseconds(std::chrono::steady_clock::now().time_since_epoch()).count();
}

Session::Session(const net::IPEndPoint& server, const QuicConfig& config,
                 ngtcp2_tstamp handshake_deadline, TlsSession& tls)
    : tls_(tls) {
  OpenSocket(server);

  ngtcp2_settings settings;
  ngtcp2_settings_default(&settings);
  // A deadline that has already passed would make the unsigned subtraction below wrap to a huge
  // timeout. With the earlier of the two times as the start, being 5 ms late gives a timeout of 0.
  settings.initial_ts = std::min(Now(), handshake_deadline);
  settings.handshake_timeout = handshake_deadline - settings.initial_ts;
  settings.cc_algo =
      config.congestion_control == kReno ? NGTCP2_CC_ALGO_RENO : NGTCP2_CC_ALGO_CUBIC;
  // Packets stay at the 1200 bytes that every path carries whole.
  settings.no_pmtud = 1;

  ngtcp2_transport_params parameters;
  ngtcp2_transport_params_default(&parameters);
  parameters.initial_max_stream_data_bidi_local = kReceiveWindow;
  parameters.initial_max_data = kReceiveWindow;
  parameters.max_idle_timeout = config.idle_timeout_ms * NGTCP2_MILLISECONDS;
  parameters.max_udp_payload_size = kMaxDatagramSize;

  const ngtcp2_cid theirs = NewConnectionId();
  const ngtcp2_cid ours = NewConnectionId();
  const ngtcp2_callbacks callbacks = Callbacks();
  ngtcp2_conn* connection = nullptr;
  if (const int error =
          ngtcp2_conn_client_new(&connection, &theirs, &ours, &path_.path, NGTCP2_PROTO_VER_V1,
                                 &callbacks, &settings, &parameters, nullptr, this)) {
    throw SessionEnded(kTransportError, ngtcp2_strerror(error));
  }
  connection_.reset(connection);
  tls.AttachTo(connection);
}

void Session::Receive() {
  uint8_t datagram[kMaxDatagramSize];
  for (int count = 0; count < kDatagramsPerReceive; ++count) {
    const ssize_t size = recv(socket_.Get(), datagram, sizeof datagram, 0);
    // An empty queue shows as EAGAIN, which CheckSocketError lets pass, so this is the usual way
    // out.
    if (size < 0) return CheckSocketError(errno);
    // An empty datagram is legal in UDP and does not mean the end, as it would with TCP.
    if (size == 0) continue;
    const int error =
        ngtcp2_conn_read_pkt(connection_.get(), &path_.path, nullptr, datagram, size, Now());
    if (error) Fail(error);
    if (established() && !tls_.agreed_on_protocol()) {
      Close();
      throw SessionEnded(kHandshakeError, "the server named no application protocol");
    }
    // Bytes that came before the end are still in received_, where the owner can take them after
    // the exception. A reset outweighs a regular end.
    if (stream_ended_ || stream_reset_) {
      Close();
      throw SessionEnded(stream_reset_ ? kTransportError : kNoError, "the server ended the stream");
    }
  }
}

void Session::Transmit() {
  // One time serves the whole burst. With a quantum of 12000 bytes and packets of 1200, the burst
  // is at most 12000 / 1200 + 1 = 11 packets; the extra one lets a packet go out even when the
  // quantum is smaller than that.
  const ngtcp2_tstamp now = Now();
  // Timers come first, because an expired one can declare packets lost or end the connection,
  // which decides what is written next.
  if (const int error = ngtcp2_conn_handle_expiry(connection_.get(), now)) Fail(error);
  OpenStream();
  // The pacing timer calls for the rest.
  size_t burst = ngtcp2_conn_get_send_quantum(connection_.get()) / NGTCP2_MAX_UDP_PAYLOAD_SIZE + 1;
  while (burst > 0 && SendPacket(now)) --burst;
  ngtcp2_conn_update_pkt_tx_time(connection_.get(), now);
}

void Session::Close() {
  ngtcp2_connection_close_error reason;
  ngtcp2_connection_close_error_default(&reason);
  SendClose(reason);
}

ngtcp2_callbacks Session::Callbacks() {
  ngtcp2_callbacks callbacks{};
  callbacks.client_initial = ngtcp2_crypto_client_initial_cb;
  callbacks.recv_crypto_data = ngtcp2_crypto_recv_crypto_data_cb;
  callbacks.recv_retry = ngtcp2_crypto_recv_retry_cb;
  callbacks.encrypt = ngtcp2_crypto_encrypt_cb;
  callbacks.decrypt = ngtcp2_crypto_decrypt_cb;
  callbacks.hp_mask = ngtcp2_crypto_hp_mask_cb;
  callbacks.update_key = ngtcp2_crypto_update_key_cb;
  callbacks.delete_crypto_aead_ctx = ngtcp2_crypto_delete_crypto_aead_ctx_cb;
  callbacks.delete_crypto_cipher_ctx = ngtcp2_crypto_delete_crypto_cipher_ctx_cb;
  callbacks.get_path_challenge_data = ngtcp2_crypto_get_path_challenge_data_cb;
  callbacks.version_negotiation = ngtcp2_crypto_version_negotiation_cb;

  callbacks.rand = [](uint8_t* bytes, size_t size, const ngtcp2_rand_ctx*) {
    Randomize(bytes, size);
  };
  callbacks.get_new_connection_id = [](ngtcp2_conn*, ngtcp2_cid* id, uint8_t* token, size_t size,
                                       void*) {
    id->datalen = size;
    const bool made =
        Randomize(id->data, size) && Randomize(token, NGTCP2_STATELESS_RESET_TOKENLEN);
    return made ? 0 : NGTCP2_ERR_CALLBACK_FAILURE;
  };
  callbacks.recv_stream_data = [](ngtcp2_conn* connection, uint32_t flags, int64_t stream, uint64_t,
                                  const uint8_t* data, size_t size, void* session, void*) noexcept {
    // An exception must not pass through ngtcp2's C code, so lack of memory becomes an error code,
    // which Receive hands to Fail.
    try {
      Of(session).received_.append(reinterpret_cast<const char*>(data), size);
    } catch (const std::bad_alloc&) {
      return NGTCP2_ERR_CALLBACK_FAILURE;
    }
    if (flags & NGTCP2_STREAM_DATA_FLAG_FIN) Of(session).stream_ended_ = true;
    // Credit is given back as soon as the bytes are stored, for the connection and the stream
    // alike; without it the server would have to stop after 1 MiB.
    ngtcp2_conn_extend_max_offset(connection, size);
    return ngtcp2_conn_extend_max_stream_offset(connection, stream, size);
  };
  callbacks.acked_stream_data_offset = [](ngtcp2_conn*, int64_t, uint64_t, uint64_t size,
                                          void* session, void*) {
    // The size counts newly acknowledged bytes. With pieces of 5 and 3 bytes sent, 6 of them free
    // the first piece and leave 1 counted on the second.
    Of(session).outgoing_.MarkAcknowledged(size);
    return 0;
  };
  callbacks.stream_reset = [](ngtcp2_conn*, int64_t, uint64_t, uint64_t, void* session, void*) {
    Of(session).stream_reset_ = true;
    return 0;
  };
  return callbacks;
}

void Session::OpenSocket(const net::IPEndPoint& server) {
  sockaddr_storage addresses[2] = {};
  auto* const local = reinterpret_cast<sockaddr*>(&addresses[0]);
  auto* const remote = reinterpret_cast<sockaddr*>(&addresses[1]);
  socklen_t size = sizeof(sockaddr_storage);
  server.ToSockAddr(remote, &size);
  socket_.Set(socket(remote->sa_family, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_UDP));
  // Connecting a UDP socket sends nothing. It fixes the peer, so that recv and send need no
  // address, and picks the local address, which ngtcp2 needs for its path. Both addresses are of
  // one family, so one size serves both.
  if (!socket_.IsValid() || connect(socket_.Get(), remote, size) != 0 ||
      getsockname(socket_.Get(), local, &size) != 0) {
    throw SessionEnded(kUnreachable, std::generic_category().message(errno));
  }
  ngtcp2_path_storage_init(&path_, local, size, remote, size, nullptr);
}

void Session::OpenStream() {
  if (stream_id_ >= 0 || !established()) return;
  const int error = ngtcp2_conn_open_bidi_stream(connection_.get(), &stream_id_, nullptr);
  // The server may yet allow one.
  if (error && error != NGTCP2_ERR_STREAM_ID_BLOCKED) Fail(error);
}

// False when there is nothing more to send for now.
bool Session::SendPacket(ngtcp2_tstamp now) {
  uint8_t datagram[kMaxDatagramSize];
  bool blocked = stream_id_ < 0;
  ngtcp2_ssize size = 0;
  // ngtcp2 may fill one datagram over several calls. With pieces of 100 and 50 bytes queued and
  // room for both, two calls take them and answer WRITE_MORE, and a third without a stream
  // completes the packet and returns its size. The buffer must stay the same until then.
  do {
    const std::string_view bytes = blocked ? "" : outgoing_.unsent();
    ngtcp2_ssize taken = -1;
    size = ngtcp2_conn_write_stream(
        connection_.get(), nullptr, nullptr, datagram, sizeof datagram, &taken,
        NGTCP2_WRITE_STREAM_FLAG_MORE, bytes.empty() ? -1 : stream_id_,
        reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), now);
    if (taken > 0) outgoing_.MarkSent(taken);
    // Flow control has stopped the stream, but acknowledgements and other frames must still go
    // out, so the loop goes on without stream data.
    if (size == NGTCP2_ERR_STREAM_DATA_BLOCKED) blocked = true;
  } while (size == NGTCP2_ERR_WRITE_MORE || size == NGTCP2_ERR_STREAM_DATA_BLOCKED);

  if (size < 0) Fail(static_cast<int>(size));
  if (size > 0 && send(socket_.Get(), datagram, size, 0) < 0) CheckSocketError(errno);
  return size > 0;
}

void Session::SendClose(const ngtcp2_connection_close_error& reason) {
  uint8_t datagram[kMaxDatagramSize];
  const ngtcp2_ssize size = ngtcp2_conn_write_connection_close(
      connection_.get(), nullptr, nullptr, datagram, sizeof datagram, &reason, Now());
  if (size > 0) send(socket_.Get(), datagram, size, 0);
}

// A datagram that could not leave is as good as lost. Anyone can forge "unreachable", so it is
// believed only before the handshake has proved the server to be there.
void Session::CheckSocketError(int error) const {
  if (error == EAGAIN || error == EINTR || error == ENOBUFS || established()) return;
  throw SessionEnded(kUnreachable, std::generic_category().message(error));
}

void Session::Fail(int library_error) {
  ngtcp2_conn* const connection = connection_.get();
  Error error = established() ? kTransportError : kHandshakeError;
  std::string text = ngtcp2_strerror(library_error);
  ngtcp2_connection_close_error reason;
  ngtcp2_connection_close_error_default(&reason);
  // After a timeout or the server's own close nothing is sent, since QUIC ends an idle connection
  // silently and does not answer a close. The other cases tell the server the reason before the
  // exception.
  switch (library_error) {
    case NGTCP2_ERR_HANDSHAKE_TIMEOUT:
    case NGTCP2_ERR_IDLE_CLOSE:
      error = established() ? kIdleTimedOut : kTimedOut;
      break;
    case NGTCP2_ERR_DRAINING:
      ngtcp2_conn_get_connection_close_error(connection, &reason);
      // A close without error counts as good order only after the handshake; before it,
      // kHandshakeError stays.
      if (established() && reason.error_code == NGTCP2_NO_ERROR) error = kNoError;
      text = "the server closed the connection, code " + std::to_string(reason.error_code);
      break;
    case NGTCP2_ERR_CRYPTO: {
      const uint8_t alert = ngtcp2_conn_get_tls_alert(connection);
      text += ", TLS alert " + std::to_string(alert);
      ngtcp2_connection_close_error_set_transport_error_tls_alert(&reason, alert, nullptr, 0);
      SendClose(reason);
      break;
    }
    default:
      ngtcp2_connection_close_error_set_transport_error_liberr(&reason, library_error, nullptr, 0);
      SendClose(reason);
  }
  throw SessionEnded(error, text);
}

}  // namespace quicclient
