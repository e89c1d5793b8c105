#pragma once

#include <gnutls/gnutls.h>
#include <ngtcp2/ngtcp2_crypto.h>

#include <array>
#include <memory>
#include <string>
#include <string_view>

namespace quicclient {

// The authorities that a server's certificate may come from.
class TrustStore {
 public:
  // Throws std::runtime_error when GnuTLS refuses.
  explicit TrustStore(const std::string& extra_ca_file);

  gnutls_certificate_credentials_t get() const { return credentials_.get(); }

 private:
  std::unique_ptr<gnutls_certificate_credentials_st, void (*)(gnutls_certificate_credentials_t)>
      credentials_{nullptr, gnutls_certificate_free_credentials};
};

// The TLS 1.3 side of one QUIC session, which ngtcp2 drives.
class TlsSession {
 public:
  // Throws std::runtime_error when GnuTLS refuses.
  TlsSession(const TrustStore& trust, std::string host, const std::string& alpn,
             std::string_view resume_info);
  TlsSession(const TlsSession&) = delete;
  TlsSession& operator=(const TlsSession&) = delete;

  void AttachTo(ngtcp2_conn* connection);

  // After the handshake.
  bool resumed() const { return gnutls_session_is_resumed(session_.get()) != 0; }
  bool agreed_on_protocol() const;

  // Empty unless the server has sent a ticket since the last call.
  std::string TakeResumeInfo();

 private:
  static TlsSession& Of(gnutls_session_t session);
  std::string ResumePrefix() const { return host_ + '\0'; }

  // GnuTLS keeps pointers to these.
  std::string host_;
  std::string purpose_;
  std::array<gnutls_typed_vdata_st, 2> expected_{};
  ngtcp2_crypto_conn_ref reference_{};

  std::unique_ptr<gnutls_session_int, void (*)(gnutls_session_t)> session_{nullptr, gnutls_deinit};
  ngtcp2_conn* connection_ = nullptr;
  bool has_new_ticket_ = false;
};

}  // namespace quicclient
