/*
 * Sets up GnuTLS as the client side of a QUIC handshake: which authorities count, which host and
 * protocol the server must show, and whether an earlier session is resumed. The constructor does
 * all the configuration, and AttachTo then binds the result to the ngtcp2 connection that drives
 * it. A ticket that arrives later only raises a flag, and TakeResumeInfo turns it into bytes that
 * a later constructor accepts for the same host.
 */
#include "quic_client/tls_session.h"

#include <arpa/inet.h>
#include <gnutls/x509.h>
#include <ngtcp2/ngtcp2_crypto_gnutls.h>

#include <stdexcept>
#include <utility>

namespace quicclient {
namespace {

// QUIC takes TLS 1.3 only, and without the records that make it look like 1.2.
constexpr char kPriorities[] =
    "NORMAL:-VERS-ALL:+VERS-TLS1.3:-CIPHER-ALL:+AES-128-GCM:+AES-256-GCM:+CHACHA20-POLY1305:"
    "%DISABLE_TLS13_COMPAT_MODE";

void Require(int result) {
  if (result < 0) throw std::runtime_error(gnutls_strerror(result));
}

unsigned char* BytesOf(std::string& text) { return reinterpret_cast<unsigned char*>(text.data()); }

// An in6_addr has 16 bytes, room enough for either family; the parsed value itself is dropped.
bool IsAddress(const std::string& host) {
  in6_addr address;
  return inet_pton(AF_INET, host.c_str(), &address) || inet_pton(AF_INET6, host.c_str(), &address);
}

}  // namespace

TrustStore::TrustStore(const std::string& extra_ca_file) {
  gnutls_certificate_credentials_t credentials = nullptr;
  Require(gnutls_certificate_allocate_credentials(&credentials));
  credentials_.reset(credentials);
  // Authorities that cannot be read show as a certificate that is refused.
  gnutls_certificate_set_x509_system_trust(credentials);
  if (!extra_ca_file.empty()) {
    gnutls_certificate_set_x509_trust_file(credentials, extra_ca_file.c_str(), GNUTLS_X509_FMT_PEM);
  }
}

TlsSession::TlsSession(const TrustStore& trust, std::string host, const std::string& alpn,
                       std::string_view resume_info)
    : host_(std::move(host)), purpose_(GNUTLS_KP_TLS_WWW_SERVER) {
  gnutls_session_t session = nullptr;
  Require(gnutls_init(&session, GNUTLS_CLIENT | GNUTLS_NO_END_OF_EARLY_DATA));
  session_.reset(session);
  Require(gnutls_priority_set_direct(session, kPriorities, nullptr));
  Require(ngtcp2_crypto_gnutls_configure_client_session(session));
  Require(gnutls_credentials_set(session, GNUTLS_CRD_CERTIFICATE, trust.get()));

  std::string name = alpn;
  const gnutls_datum_t protocol{BytesOf(name), static_cast<unsigned>(name.size())};
  Require(gnutls_alpn_set_protocols(session, &protocol, 1, GNUTLS_ALPN_MANDATORY));

  // The server name extension carries DNS names only, so an IP address is not sent, though the
  // certificate is still checked against it.
  if (!IsAddress(host_)) {
    Require(gnutls_server_name_set(session, GNUTLS_NAME_DNS, host_.data(), host_.size()));
  }
  // A size of 0 makes GnuTLS take each string up to its terminating null.
  expected_ = {{{GNUTLS_DT_DNS_HOSTNAME, BytesOf(host_), 0},
                {GNUTLS_DT_KEY_PURPOSE_OID, BytesOf(purpose_), 0}}};
  gnutls_session_set_verify_cert2(session, expected_.data(), expected_.size(), 0);

  // A resumed handshake shows no certificate, so a ticket is good only for the host that earned it.
  // One that is damaged or stale leads to a full handshake.
  if (resume_info.starts_with(ResumePrefix())) {
    // The null that ends the prefix keeps the host "game" from matching information saved for
    // "game2". What remains is GnuTLS's own session data.
    resume_info.remove_prefix(ResumePrefix().size());
    gnutls_session_set_data(session, resume_info.data(), resume_info.size());
  }

  reference_.user_data = this;
  // connection_ is read at each call, because AttachTo sets it only after this constructor has
  // run.
  reference_.get_conn = [](ngtcp2_crypto_conn_ref* reference) {
    return static_cast<TlsSession*>(reference->user_data)->connection_;
  };
  gnutls_session_set_ptr(session, &reference_);
  gnutls_handshake_set_hook_function(
      session, GNUTLS_HANDSHAKE_NEW_SESSION_TICKET, GNUTLS_HOOK_POST,
      [](gnutls_session_t hooked, unsigned, unsigned, unsigned, const gnutls_datum_t*) {
        Of(hooked).has_new_ticket_ = true;
        return 0;
      });
}

void TlsSession::AttachTo(ngtcp2_conn* connection) {
  connection_ = connection;
  ngtcp2_conn_set_tls_native_handle(connection, session_.get());
}

bool TlsSession::agreed_on_protocol() const {
  gnutls_datum_t protocol{};
  return gnutls_alpn_get_selected_protocol(session_.get(), &protocol) == GNUTLS_E_SUCCESS;
}

std::string TlsSession::TakeResumeInfo() {
  gnutls_datum_t data{};
  // The flag is cleared before the data is fetched, so a failed fetch is not tried again until
  // another ticket comes.
  if (!std::exchange(has_new_ticket_, false) ||
      gnutls_session_get_data2(session_.get(), &data) != GNUTLS_E_SUCCESS) {
    return {};
  }
  // GnuTLS allocated the data for the caller; this frees it even if append throws.
  const std::unique_ptr<unsigned char, gnutls_free_function> owned(data.data, gnutls_free);
  return ResumePrefix().append(reinterpret_cast<const char*>(data.data), data.size);
}

TlsSession& TlsSession::Of(gnutls_session_t session) {
  const auto* reference = static_cast<ngtcp2_crypto_conn_ref*>(gnutls_session_get_ptr(session));
  return *static_cast<TlsSession*>(reference->user_data);
}

}  // namespace quicclient
