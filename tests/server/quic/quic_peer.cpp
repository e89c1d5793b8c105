/*
 * Runs the server's side of a QUIC connection, with ngtcp2 for the protocol and GnuTLS for the TLS
 * handshake. Receive feeds in a datagram, and the callbacks it sets off append stream bytes to
 * received_, where Read picks them up on another thread. Write queues bytes and wakes the server's
 * thread, whose next Transmit turns them into packets. One mutex guards the connection and both
 * queues, and changed_ wakes a waiting Read. An orderly close holds back the closing packet until
 * the client has acknowledged what was written.
 */
#include "tests/server/quic/quic_peer.h"

#include <gnutls/crypto.h>
#include <ngtcp2/ngtcp2_crypto_gnutls.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <utility>

namespace kiv_test {
namespace {

constexpr uint64_t kWindow = 256 * 1024;
constexpr uint64_t kResetCode = 77;

// ngtcp2 counts time in nanoseconds. The steady clock keeps timestamps from going backwards when
// the system's time is set.
ngtcp2_tstamp Now() {
  return std::chrono::steady_clock::now().time_since_epoch() / std::chrono::nanoseconds(1);
}

void Require(int result) {
  if (result < 0) throw std::runtime_error("QUIC server: error " + std::to_string(result));
}

// The datum borrows the text's memory, so the string must stay alive and unchanged while it is in
// use.
gnutls_datum_t DatumOf(std::string& text) {
  return {reinterpret_cast<unsigned char*>(text.data()), static_cast<unsigned>(text.size())};
}

QuicPeer& Of(void* peer) { return *static_cast<QuicPeer*>(peer); }

}  // namespace

QuicIdentity::QuicIdentity(const Certificate& certificate, std::string name)
    : alpn(std::move(name)) {
  // DatumOf needs strings that are not const, hence the copy. GnuTLS parses both into the
  // credentials, so the copy may go when the constructor returns.
  Certificate texts = certificate;
  const gnutls_datum_t chain = DatumOf(texts.pem);
  const gnutls_datum_t key = DatumOf(texts.key_pem);
  Require(gnutls_certificate_allocate_credentials(&credentials));
  Require(gnutls_certificate_set_x509_key_mem(credentials, &chain, &key, GNUTLS_X509_FMT_PEM));
  Require(gnutls_session_ticket_key_generate(&ticket_key));
}

QuicIdentity::~QuicIdentity() {
  gnutls_free(ticket_key.data);
  gnutls_certificate_free_credentials(credentials);
}

QuicPeer::QuicPeer(QuicIdentity& identity, const ngtcp2_pkt_hd& initial, const ngtcp2_path& path,
                   std::function<void()> wake)
    : wake_(std::move(wake)) {
  // Copies the addresses, since the caller's path may point at locals.
  ngtcp2_path_storage_init(&path_, path.local.addr, path.local.addrlen, path.remote.addr,
                           path.remote.addrlen, nullptr);
  ngtcp2_connection_close_error_default(&goodbye_);

  ngtcp2_settings settings;
  ngtcp2_settings_default(&settings);
  settings.initial_ts = Now();
  settings.no_pmtud = 1;
  ngtcp2_transport_params parameters;
  ngtcp2_transport_params_default(&parameters);
  // The client compares this with the connection ID that it first sent to, and gives up the
  // handshake when they differ.
  parameters.original_dcid = initial.dcid;
  // The client may open a single stream, which is why one stream_id_ and one set of buffers are
  // enough.
  parameters.initial_max_streams_bidi = 1;
  parameters.initial_max_data = parameters.initial_max_stream_data_bidi_remote = kWindow;

  ngtcp2_cid id{.datalen = NGTCP2_MAX_CIDLEN};
  Require(gnutls_rnd(GNUTLS_RND_NONCE, id.data, id.datalen));
  const ngtcp2_callbacks callbacks = Callbacks();
  Require(ngtcp2_conn_server_new(&connection_, &initial.scid, &id, &path_.path, initial.version,
                                 &callbacks, &settings, &parameters, nullptr, this));
  SetUpTls(identity);
}

QuicPeer::~QuicPeer() {
  ngtcp2_conn_del(connection_);
  gnutls_deinit(tls_);
}

void QuicPeer::SetUpTls(QuicIdentity& identity) {
  Require(gnutls_init(&tls_, GNUTLS_SERVER | GNUTLS_NO_END_OF_EARLY_DATA));
  // QUIC requires TLS 1.3 and does without its compatibility mode.
  Require(gnutls_priority_set_direct(
      tls_, "NORMAL:-VERS-ALL:+VERS-TLS1.3:%DISABLE_TLS13_COMPAT_MODE", nullptr));
  Require(ngtcp2_crypto_gnutls_configure_server_session(tls_));
  Require(gnutls_credentials_set(tls_, GNUTLS_CRD_CERTIFICATE, identity.credentials));
  // The key belongs to the identity, so a ticket from one connection can resume a session on a
  // later one.
  Require(gnutls_session_ticket_enable_server(tls_, &identity.ticket_key));
  // Not mandatory: it is for the client to refuse a handshake that agrees on no protocol.
  const gnutls_datum_t protocol = DatumOf(identity.alpn);
  Require(gnutls_alpn_set_protocols(tls_, &protocol, 1, 0));
  // The crypto callbacks get from the TLS session back to the connection through reference_. The
  // session keeps its address, so the peer must not move in memory.
  reference_ = {[](ngtcp2_crypto_conn_ref* own) { return Of(own->user_data).connection_; }, this};
  gnutls_session_set_ptr(tls_, &reference_);
  ngtcp2_conn_set_tls_native_handle(connection_, tls_);
}

ngtcp2_callbacks QuicPeer::Callbacks() {
  return {
      .recv_client_initial = ngtcp2_crypto_recv_client_initial_cb,
      .recv_crypto_data = ngtcp2_crypto_recv_crypto_data_cb,
      .encrypt = ngtcp2_crypto_encrypt_cb,
      .decrypt = ngtcp2_crypto_decrypt_cb,
      .hp_mask = ngtcp2_crypto_hp_mask_cb,
      .recv_stream_data =
          [](ngtcp2_conn* connection, uint32_t, int64_t stream, uint64_t, const uint8_t* data,
             size_t size, void* peer, void*) {
            // Runs inside ngtcp2_conn_read_pkt, where Receive already holds mutex_; locking here
            // would deadlock.
            Of(peer).stream_id_ = stream;
            Of(peer).received_.append(reinterpret_cast<const char*>(data), size);
            // Credit goes back on arrival, not on Read. Without these two calls the client would
            // stall after kWindow, 262144 bytes.
            ngtcp2_conn_extend_max_stream_offset(connection, stream, size);
            ngtcp2_conn_extend_max_offset(connection, size);
            return 0;
          },
      .acked_stream_data_offset =
          [](ngtcp2_conn*, int64_t, uint64_t, uint64_t size, void* peer, void*) {
            Of(peer).unacknowledged_ -= size;
            return 0;
          },
      .rand = [](uint8_t* bytes, size_t size,
                 const ngtcp2_rand_ctx*) { gnutls_rnd(GNUTLS_RND_NONCE, bytes, size); },
      .get_new_connection_id =
          [](ngtcp2_conn*, ngtcp2_cid* id, uint8_t* token, size_t size, void*) {
            id->datalen = size;
            gnutls_rnd(GNUTLS_RND_NONCE, id->data, size);
            return gnutls_rnd(GNUTLS_RND_NONCE, token, NGTCP2_STATELESS_RESET_TOKENLEN);
          },
      .update_key = ngtcp2_crypto_update_key_cb,
      .delete_crypto_aead_ctx = ngtcp2_crypto_delete_crypto_aead_ctx_cb,
      .delete_crypto_cipher_ctx = ngtcp2_crypto_delete_crypto_cipher_ctx_cb,
      .get_path_challenge_data = ngtcp2_crypto_get_path_challenge_data_cb,
      .version_negotiation = ngtcp2_crypto_version_negotiation_cb,
  };
}

bool QuicPeer::Receive(Datagram datagram) {
  std::lock_guard lock(mutex_);
  if (ended_) return false;
  // Comparing the state before and after makes the answer true for one datagram at most, so the
  // caller starts one worker per connection.
  const bool was_complete = ngtcp2_conn_get_handshake_completed(connection_);
  Check(ngtcp2_conn_read_pkt(connection_, &path_.path, nullptr, datagram.data(), datagram.size(),
                             Now()));
  changed_.notify_all();
  return !was_complete && ngtcp2_conn_get_handshake_completed(connection_);
}

// Calls `send` with mutex_ held, so `send` must not call back into the peer.
int QuicPeer::Transmit(const std::function<void(Datagram)>& send) {
  std::lock_guard lock(mutex_);
  // Timers come first: an expired one may call for packets to be repeated, which SendPackets then
  // does, or may end the connection.
  if (!ended_) Check(ngtcp2_conn_handle_expiry(connection_, Now()));
  if (!ended_) SendPackets(send);
  // Until the client opens a stream, written bytes have nowhere to go, and a close that waited for
  // their acknowledgement would hang.
  const bool all_delivered = unacknowledged_ == 0 || stream_id_ < 0;
  if (!ended_ && closing_ && (all_delivered || goodbye_.error_code != NGTCP2_NO_ERROR)) {
    uint8_t packet[NGTCP2_MAX_UDP_PAYLOAD_SIZE];
    const ngtcp2_ssize size = ngtcp2_conn_write_connection_close(
        connection_, nullptr, nullptr, packet, sizeof packet, &goodbye_, Now());
    if (size > 0) send({packet, static_cast<size_t>(size)});
    // Needs no notify, since closing_ has already released Read.
    ended_ = true;
  }
  const ngtcp2_tstamp due = ngtcp2_conn_get_expiry(connection_);
  // Zero when overdue and one second at most, then rounded up: 2.5 ms ahead gives 3, so that poll
  // does not wake just too early.
  return static_cast<int>(
      std::min(due - std::min(due, Now()), NGTCP2_SECONDS) / NGTCP2_MILLISECONDS + 1);
}

void QuicPeer::SendPackets(const std::function<void(Datagram)>& send) {
  const ngtcp2_tstamp now = Now();
  bool may_send_data = stream_id_ >= 0;
  for (;;) {
    // No bytes means stream -1 below, which still lets ngtcp2 send acknowledgements and handshake
    // data.
    const std::string_view bytes = may_send_data && !unsent_.empty() ? unsent_.front() : "";
    uint8_t packet[NGTCP2_MAX_UDP_PAYLOAD_SIZE];
    ngtcp2_ssize taken = -1;
    const ngtcp2_ssize size =
        ngtcp2_conn_write_stream(connection_, nullptr, nullptr, packet, sizeof packet, &taken, 0,
                                 bytes.empty() ? -1 : stream_id_,
                                 reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), now);
    // The client's flow control takes no more stream data for now. Going round again without any
    // still sends the other frames.
    if (size == NGTCP2_ERR_STREAM_DATA_BLOCKED) {
      may_send_data = false;
      continue;
    }
    Check(size);
    if (size <= 0) break;
    // A packet may take part of a text: of 3000 bytes with 1200 taken, 1800 stay at the front for
    // the next packet.
    if (taken > 0) unsent_.front().remove_prefix(taken);
    if (taken > 0 && unsent_.front().empty()) unsent_.pop_front();
    send({packet, static_cast<size_t>(size)});
  }
  ngtcp2_conn_update_pkt_tx_time(connection_, now);
}

// Any ngtcp2 error ends the connection for good. Call it with mutex_ held.
void QuicPeer::Check(ngtcp2_ssize result) {
  if (result >= 0) return;
  ended_ = true;
  changed_.notify_all();
}

bool QuicPeer::ended() {
  std::lock_guard lock(mutex_);
  return ended_;
}

size_t QuicPeer::Read(char* buffer, size_t size) {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return !received_.empty() || closing_ || ended_; });
  // Bytes that came before the end are still handed out, so 0 for a nonempty buffer means that the
  // stream is over.
  const size_t count = received_.copy(buffer, size, received_read_);
  received_read_ += count;
  if (received_read_ == received_.size()) {
    received_.clear();
    received_read_ = 0;
  }
  return count;
}

bool QuicPeer::Write(std::string_view bytes) {
  std::lock_guard lock(mutex_);
  if (closing_ || ended_) return false;
  // unsent_ holds views into written_. Appending to a deque leaves its elements in place, so the
  // views stay valid.
  if (!bytes.empty()) unsent_.push_back(written_.emplace_back(bytes));
  unacknowledged_ += bytes.size();
  wake_();
  return true;
}

void QuicPeer::RequestClose(bool abruptly) {
  std::lock_guard lock(mutex_);
  // The first close decides: a Reset after a Close changes nothing.
  if (ended_ || std::exchange(closing_, true)) return;
  if (abruptly) {
    ngtcp2_connection_close_error_set_application_error(&goodbye_, kResetCode, nullptr, 0);
  }
  changed_.notify_all();
  wake_();
}

}  // namespace kiv_test
