/*
 * Makes short-lived certificates for TLS tests with OpenSSL, and server contexts that present
 * them. A new identity starts as an unsigned certificate with its key, receives its extensions,
 * and is then signed and turned into PEM text. That order matters, because the signature covers
 * the extensions. An authority keeps itself as PEM text and is parsed again for each certificate
 * it issues.
 */
#include "tests/server/certificates.h"

#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <random>
#include <stdexcept>

namespace kiv_test {
namespace {

// Takes the OpenSSL function that frees an object as a template argument, so each unique_ptr below
// needs no stored deleter.
template <auto Free>
struct Deleter {
  template <typename T>
  void operator()(T* object) const {
    Free(object);
  }
};
using Bio = std::unique_ptr<BIO, Deleter<BIO_free>>;
using Key = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY_free>>;
using X509Ptr = std::unique_ptr<X509, Deleter<X509_free>>;
using Extension = std::unique_ptr<X509_EXTENSION, Deleter<X509_EXTENSION_free>>;

void Require(bool succeeded) {
  if (!succeeded) throw std::runtime_error("OpenSSL could not make a test certificate");
}

struct Identity {
  X509Ptr certificate;
  Key key;
};

Identity Parse(const Certificate& certificate) {
  // The length -1 makes OpenSSL read up to the terminating zero. The BIO reads the string in
  // place, so the string has to outlive it.
  const Bio pem(BIO_new_mem_buf(certificate.pem.c_str(), -1));
  const Bio key_pem(BIO_new_mem_buf(certificate.key_pem.c_str(), -1));
  return {X509Ptr(PEM_read_bio_X509(pem.get(), nullptr, nullptr, nullptr)),
          Key(PEM_read_bio_PrivateKey(key_pem.get(), nullptr, nullptr, nullptr))};
}

// The pointer leads into the buffer of the BIO, so the text is copied by its size while the BIO
// still exists.
std::string TextOf(const Bio& bio) {
  char* data = nullptr;
  const long size = BIO_get_mem_data(bio.get(), &data);
  return std::string(data, static_cast<size_t>(size));
}

// Returns a certificate without issuer or signature, which Sign adds. It is valid from one day
// before now to one day after, so a clock that is somewhat off does not matter.
Identity NewIdentity(const std::string& common_name) {
  constexpr long kDaySeconds = 24 * 60 * 60;
  Identity identity{X509Ptr(X509_new()), Key(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256"))};
  X509* const certificate = identity.certificate.get();
  X509_set_version(certificate, X509_VERSION_3);
  ASN1_INTEGER_set(X509_get_serialNumber(certificate), std::random_device()());
  X509_gmtime_adj(X509_getm_notBefore(certificate), -kDaySeconds);
  X509_gmtime_adj(X509_getm_notAfter(certificate), kDaySeconds);
  Require(X509_set_pubkey(certificate, identity.key.get()));
  Require(X509_NAME_add_entry_by_txt(X509_get_subject_name(certificate), "CN", MBSTRING_UTF8,
                                     reinterpret_cast<const unsigned char*>(common_name.data()),
                                     static_cast<int>(common_name.size()), -1, 0));
  return identity;
}

// The value uses OpenSSL's configuration syntax, for example "critical,CA:TRUE". X509_add_ext
// stores a copy, so the local extension can be freed here.
void AddExtension(const Identity& identity, int id, const std::string& value) {
  const Extension extension(X509V3_EXT_conf_nid(nullptr, nullptr, id, value.c_str()));
  Require(extension && X509_add_ext(identity.certificate.get(), extension.get(), -1));
}

// Extensions have to be in place before this call, as a later change would make the signature
// invalid. Passing the same identity twice makes a self-signed certificate. The key is written
// without encryption.
Certificate Sign(const Identity& subject, const Identity& issuer) {
  X509* const certificate = subject.certificate.get();
  X509_set_issuer_name(certificate, X509_get_subject_name(issuer.certificate.get()));
  Require(X509_sign(certificate, issuer.key.get(), EVP_sha256()));
  const Bio pem(BIO_new(BIO_s_mem()));
  const Bio key_pem(BIO_new(BIO_s_mem()));
  PEM_write_bio_X509(pem.get(), certificate);
  PEM_write_bio_PrivateKey(key_pem.get(), subject.key.get(), nullptr, nullptr, 0, nullptr, nullptr);
  return {TextOf(pem), TextOf(key_pem)};
}

bool IsIpLiteral(const std::string& name) {
  return name.find(':') != name.npos || name.find_first_not_of("0123456789.") == name.npos;
}

Identity NewServerIdentity(const std::string& common_name, const std::vector<std::string>& names) {
  Identity identity = NewIdentity(common_name);
  std::string list;
  // Builds the list in OpenSSL's form: "localhost" and "::1" become "DNS:localhost,IP:::1".
  // Without names the extension is left out.
  for (const std::string& name : names) {
    if (!list.empty()) list += ',';
    list += (IsIpLiteral(name) ? "IP:" : "DNS:") + name;
  }
  if (!list.empty()) AddExtension(identity, NID_subject_alt_name, list);
  return identity;
}

}  // namespace

CertificateAuthority::CertificateAuthority() {
  // The random number gives two authorities different names. Issuers are looked up by name, so
  // equal names could confuse a test that uses both.
  const Identity identity = NewIdentity("Kiv test CA " + std::to_string(std::random_device()()));
  // These two extensions mark the certificate as one that may sign others, which verifiers check
  // before they accept a chain.
  AddExtension(identity, NID_basic_constraints, "critical,CA:TRUE");
  AddExtension(identity, NID_key_usage, "critical,keyCertSign");
  own_ = Sign(identity, identity);
}

Certificate CertificateAuthority::Issue(const std::string& common_name,
                                        const std::vector<std::string>& names) const {
  return Sign(NewServerIdentity(common_name, names), Parse(own_));
}

Certificate CertificateAuthority::IssueForLoopback() const {
  return Issue("localhost", {"localhost", "127.0.0.1", "::1", "0.0.0.0", "::"});
}

Certificate SelfSigned(const std::vector<std::string>& names) {
  const Identity identity = NewServerIdentity("Kiv self-signed server", names);
  return Sign(identity, identity);
}

// The context takes its own references to the certificate and the key, so the parsed identity may
// go when this returns.
std::shared_ptr<SSL_CTX> MakeTlsServerContext(const Certificate& certificate) {
  const Identity identity = Parse(certificate);
  std::shared_ptr<SSL_CTX> context(SSL_CTX_new(TLS_server_method()), SSL_CTX_free);
  Require(SSL_CTX_use_certificate(context.get(), identity.certificate.get()) &&
          SSL_CTX_use_PrivateKey(context.get(), identity.key.get()));
  return context;
}

}  // namespace kiv_test
