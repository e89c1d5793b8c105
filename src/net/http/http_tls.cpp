#include "net/http/http_tls.h"

#include <curl/curl.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <unistd.h>

#include <algorithm>
#include <mutex>
#include <string_view>
#include <utility>

#include "base/no_destructor.h"
#include "extension/deployment.h"
#include "extension/file/app_data.h"

namespace net {
namespace {

struct ConfiguredCAFile {
  static ConfiguredCAFile& Instance() {
    static base::NoDestructor<ConfiguredCAFile> instance;
    return *instance;
  }

  std::mutex mutex;
  std::string path;
};

std::string CAFilePath() {
  ConfiguredCAFile& configured = ConfiguredCAFile::Instance();
  std::lock_guard lock(configured.mutex);
  return configured.path.empty() ? kbase::GetAppDataPath() + "cacert.pem" : configured.path;
}

// Added here and not as libcurl's CA file, where a missing or damaged one fails every request.
CURLcode TrustCAFile(CURL* /*easy*/, void* context, void* /*argument*/) {
  if (!SSL_CTX_load_verify_file(static_cast<SSL_CTX*>(context), CAFilePath().c_str())) {
    ERR_clear_error();
  }
  return CURLE_OK;
}

// For "up.store.example.com", whether the common name ends with ".store.example.com". A bare
// top-level domain is shared with strangers, and does not count.
bool SharesDomain(X509* certificate, std::string_view host) {
  if (std::ranges::count(host, '.') - host.ends_with('.') < 2) return false;
  char name[256] = {};
  const int length = X509_NAME_get_text_by_NID(X509_get_subject_name(certificate), NID_commonName,
                                               name, sizeof name);
  const std::string_view common_name(name);
  return length == std::ssize(common_name) && common_name.ends_with(host.substr(host.find('.')));
}

int VerifyUploadServer(X509_STORE_CTX* store, void* /*argument*/) {
  if (X509_verify_cert(store) != 1) return 0;
  X509* const certificate = X509_STORE_CTX_get0_cert(store);
  std::string host = kbase::GetDeploymentSettings()->upload_host;
  if (std::ranges::count(host, ':') == 1) host.erase(host.find(':'));
  if (X509_check_host(certificate, host.data(), host.size(), 0, nullptr) == 1 ||
      X509_check_ip_asc(certificate, host.c_str(), 0) == 1 || SharesDomain(certificate, host)) {
    return 1;
  }
  X509_STORE_CTX_set_error(store, X509_V_ERR_HOSTNAME_MISMATCH);
  return 0;
}

CURLcode TrustUploadServers(CURL* easy, void* context, void* argument) {
  SSL_CTX_set_cert_verify_callback(static_cast<SSL_CTX*>(context), VerifyUploadServer, nullptr);
  return TrustCAFile(easy, context, argument);
}

// libcurl would parse the system's whole bundle for each connection, holding up all transfers for
// tens of milliseconds. The folder has the same authorities, and is read only as needed.
void PreferSystemCAFolder(CURL* easy) {
  char* folder = nullptr;
  curl_easy_getinfo(easy, CURLINFO_CAPATH, &folder);
  if (folder && access(folder, X_OK) == 0) curl_easy_setopt(easy, CURLOPT_CAINFO, nullptr);
}

}  // namespace

void SetHttpCAFilePath(std::string path) {
  ConfiguredCAFile& configured = ConfiguredCAFile::Instance();
  std::lock_guard lock(configured.mutex);
  configured.path = std::move(path);
}

void SetupTls(void* easy_handle, const std::string& url, const std::string& host_header) {
  // Uploads may be sent to any of the storage's addresses, so there the certificate is matched
  // against the "Host" header in place of the URL.
  const bool is_upload = url.starts_with("https://") && !host_header.empty() &&
                         host_header == kbase::GetDeploymentSettings()->upload_host;
  PreferSystemCAFolder(easy_handle);
  curl_easy_setopt(easy_handle, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(easy_handle, CURLOPT_SSL_OPTIONS, long{CURLSSLOPT_NO_REVOKE});
  curl_easy_setopt(easy_handle, CURLOPT_SSL_VERIFYHOST, is_upload ? 0L : 2L);
  // Should libcurl be unable to call our check, its own stays on.
  const curl_ssl_ctx_callback hook = is_upload ? TrustUploadServers : TrustCAFile;
  if (curl_easy_setopt(easy_handle, CURLOPT_SSL_CTX_FUNCTION, hook) != CURLE_OK) {
    curl_easy_setopt(easy_handle, CURLOPT_SSL_VERIFYHOST, 2L);
  }
}

}  // namespace net
