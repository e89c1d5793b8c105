#pragma once

#include <memory>
#include <string>
#include <vector>

struct ssl_ctx_st;

namespace kiv_test {

struct Certificate {
  std::string pem;
  std::string key_pem;
};

// A fresh certificate authority that nothing trusts until a test hands out its certificate.
class CertificateAuthority {
 public:
  CertificateAuthority();

  // What to write to a CA file.
  const std::string& pem() const { return own_.pem; }

  // A server certificate. `names` are its alternative names: host names and IP literals.
  Certificate Issue(const std::string& common_name, const std::vector<std::string>& names) const;

  // One for "localhost", "127.0.0.1", "::1", "0.0.0.0" and "::".
  Certificate IssueForLoopback() const;

 private:
  Certificate own_;
};

// A server certificate that no authority has signed.
Certificate SelfSigned(const std::vector<std::string>& names);

// A TLS server context that presents `certificate`, for AcceptTls.
std::shared_ptr<ssl_ctx_st> MakeTlsServerContext(const Certificate& certificate);

}  // namespace kiv_test
