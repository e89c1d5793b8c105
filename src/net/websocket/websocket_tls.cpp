/*
 * Decides whether a TLS server is accepted. TrustCertificates adds the caller's PEM certificates
 * to a context's store before any handshake; VerifyWebSocketServer later checks the chain against
 * that store, and then the name in a separate step.
 */
#include "net/websocket/websocket_tls.h"

#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <algorithm>
#include <string>

#include "extension/encrypt/error_queue_guard.h"
#include "extension/encrypt/openssl_context.h"

namespace net {
namespace {

int KeepVerdict(int verified, X509_STORE_CTX*) { return verified; }

// OpenSSL asks this at each verification step. Two self-signed errors are overridden; any other,
// such as an expired certificate, keeps its verdict.
int ForgiveSelfSigned(int verified, X509_STORE_CTX* store) {
  const int error = X509_STORE_CTX_get_error(store);
  return verified || error == X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT ||
         error == X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN;
}

// A Host header's name or address, without port and brackets.
std::string ServerName(const WebSocketConnectOptions& options) {
  // "[::1]:443" gives "::1" and "example.org:8443" gives "example.org". A bare "::1" has more than
  // one colon, so it is taken whole.
  const std::string& host = options.host.empty() ? options.address : options.host;
  if (host.starts_with('[')) return host.substr(1, host.find(']') - 1);
  return std::ranges::count(host, ':') == 1 ? host.substr(0, host.find(':')) : host;
}

bool IsIssuedTo(X509* certificate, const std::string& name) {
  // Both checks can return negative values, for instance for a name that is no IP address, hence
  // the comparison with 1.
  return X509_check_ip_asc(certificate, name.c_str(), 0) == 1 ||
         X509_check_host(certificate, name.data(), name.size(),
                         X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS, nullptr) == 1;
}

}  // namespace

void TrustCertificates(SSL_CTX* context, std::string_view bundle) {
  if (bundle.empty()) return;
  const kbase::ErrorQueueGuard guard;
  const kbase::OpenSslPtr<BIO, BIO_free> text(
      BIO_new_mem_buf(bundle.data(), static_cast<int>(bundle.size())));
  using Certificate = kbase::OpenSslPtr<X509, X509_free>;
  while (const Certificate next{PEM_read_bio_X509(text.get(), nullptr, nullptr, nullptr)}) {
    // The store takes its own reference, so next may free the certificate.
    X509_STORE_add_cert(SSL_CTX_get_cert_store(context), next.get());
  }
}

bool VerifyWebSocketServer(X509_STORE_CTX* store, const WebSocketConnectOptions& options) {
  X509_VERIFY_PARAM* const expected = X509_STORE_CTX_get0_param(store);
  // Clears any name set earlier, so that X509_verify_cert judges the chain alone.
  X509_VERIFY_PARAM_set1_host(expected, nullptr, 0);
  X509_STORE_CTX_set_verify_cb(store, options.allow_self_signed ? ForgiveSelfSigned : KeepVerdict);
  if (X509_verify_cert(store) != 1) return false;
  if (options.skip_server_name_check ||
      IsIssuedTo(X509_STORE_CTX_get0_cert(store), ServerName(options))) {
    return true;
  }
  // The chain passed, so without this the store would hold no reason for the refusal.
  X509_STORE_CTX_set_error(store, X509_V_ERR_HOSTNAME_MISMATCH);
  return false;
}

}  // namespace net
