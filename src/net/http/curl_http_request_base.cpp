#include "net/http/curl_http_request_base.h"

#include <curl/curl.h>

#include <string_view>

#include "net/base/host_resolver.h"
#include "net/base/proxy_conf.h"
#include "net/http/http_tls.h"

namespace net {
namespace {

static_assert(sizeof ConnectionStatistics::error_text >= CURL_ERROR_SIZE);

constexpr long kMaxRedirects = 20;
// URLs come from servers, and must not reach files or other services.
constexpr char kProtocols[] = "http,https";

constexpr std::pair<ProxyType, long> kCurlProxyTypes[] = {
    {ProxyType::kHttp, CURLPROXY_HTTP},
    {ProxyType::kHttp10, CURLPROXY_HTTP_1_0},
    {ProxyType::kHttps, CURLPROXY_HTTPS},
    {ProxyType::kSocks4, CURLPROXY_SOCKS4},
    {ProxyType::kSocks4a, CURLPROXY_SOCKS4A},
    {ProxyType::kSocks5, CURLPROXY_SOCKS5},
    {ProxyType::kSocks5Hostname, CURLPROXY_SOCKS5_HOSTNAME},
};

bool NamesInvalidHost(const char* url) {
  const std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> parsed(curl_url(), curl_url_cleanup);
  char* text = nullptr;
  if (!parsed || curl_url_set(parsed.get(), CURLUPART_URL, url, CURLU_GUESS_SCHEME) != CURLUE_OK ||
      curl_url_get(parsed.get(), CURLUPART_HOST, &text, 0) != CURLUE_OK) {
    return false;
  }
  const std::unique_ptr<char, decltype(&curl_free)> host(text, curl_free);
  return IsReservedInvalidHost(host.get());
}

// Runs before each look-up, and so sees where a redirect leads. Non-zero fails the look-up.
int RefuseInvalidHost(void* /*resolver*/, void* /*reserved*/, void* easy_handle) {
  char* url = nullptr;
  curl_easy_getinfo(easy_handle, CURLINFO_EFFECTIVE_URL, &url);
  return url && NamesInvalidHost(url);
}

// libcurl's own sockets would be inherited by the host's children.
curl_socket_t OpenSocket(void* attempted_address, curlsocktype /*purpose*/, curl_sockaddr* peer) {
  IPEndPoint endpoint;
  if (endpoint.FromSockAddr(&peer->addr, peer->addrlen)) {
    *static_cast<std::string*>(attempted_address) = endpoint.address().ToString();
  }
  return socket(peer->family, peer->socktype | SOCK_CLOEXEC, peer->protocol);
}

}  // namespace

void CurlHttpRequestBase::ListDeleter::operator()(curl_slist* list) const {
  curl_slist_free_all(list);
}

CurlHttpRequestBase::CurlHttpRequestBase(std::string url, HttpMethod method)
    : url_(std::move(url)), method_(method) {}

CurlHttpRequestBase::~CurlHttpRequestBase() = default;

void CurlHttpRequestBase::AddHeader(const std::string& name, const std::string& value) {
  const std::string line = name + ": " + value;
  const bool is_one_line = line.find_first_of(std::string_view("\r\n\0", 3)) == line.npos;
  curl_slist* const list =
      is_one_line ? curl_slist_append(header_list_.get(), line.c_str()) : nullptr;
  if (!list) {
    has_refused_header_ = true;
    return;
  }
  if (!header_list_) header_list_.reset(list);
  if (name == "Host") host_ = value;
}

void CurlHttpRequestBase::AddHeaders(const HttpHeaders& headers) {
  for (const auto& [name, value] : headers) AddHeader(name, value);
}

bool CurlHttpRequestBase::SetPostFields(std::string body) {
  body_ = std::move(body);
  method_ = body_.empty() ? HttpMethod::kGet : HttpMethod::kPost;
  return true;
}

bool CurlHttpRequestBase::SetPostFields(const void* data, size_t length) {
  return SetPostFields(data ? std::string(static_cast<const char*>(data), length) : std::string());
}

void CurlHttpRequestBase::UseProcessProxy() { SetProxy(ProxyConf::GetInstance()->GetProxy()); }

bool CurlHttpRequestBase::SetupSession() {
  const auto refuse = [this](CURLcode code) {
    set_result(code);
    std::string_view(curl_easy_strerror(code)).copy(statistics_.error_text, CURL_ERROR_SIZE - 1);
    return false;
  };
  if (has_refused_header_) return refuse(CURLE_BAD_FUNCTION_ARGUMENT);
  if (NamesInvalidHost(url_.c_str())) return refuse(CURLE_COULDNT_RESOLVE_HOST);
  if (proxy_.IsEnabled() && IsReservedInvalidHost(proxy_.host)) {
    return refuse(CURLE_COULDNT_RESOLVE_PROXY);
  }

  // An empty value removes the header, and with it the wait for "100 Continue" before a body.
  AddHeader("Expect", "");
  curl_easy_setopt(easy_handle(), CURLOPT_HTTPHEADER, header_list_.get());
  SetupConnection();
  SetupMethod();
  SetupTls(easy_handle(), url_, host_);
  SetupProxy();
  return true;
}

void CurlHttpRequestBase::SetupConnection() {
  CURL* const easy = easy_handle();
  curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, statistics_.error_text);
  curl_easy_setopt(easy, CURLOPT_URL, url_.c_str());
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, kProtocols);
  curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, kProtocols);
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(easy, CURLOPT_MAXREDIRS, kMaxRedirects);
  curl_easy_setopt(easy, CURLOPT_AUTOREFERER, 1L);
  curl_easy_setopt(easy, CURLOPT_COOKIEFILE, "");  // Cookies last through the redirects.
  curl_easy_setopt(easy, CURLOPT_RESOLVER_START_FUNCTION, RefuseInvalidHost);
  curl_easy_setopt(easy, CURLOPT_RESOLVER_START_DATA, easy);
  curl_easy_setopt(easy, CURLOPT_OPENSOCKETFUNCTION, OpenSocket);
  curl_easy_setopt(easy, CURLOPT_OPENSOCKETDATA, &statistics_.server_address);
  if (timeout_ms_ > 0) curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, long{timeout_ms_});
}

void CurlHttpRequestBase::SetupMethod() {
  CURL* const easy = easy_handle();
  switch (method_) {
    case HttpMethod::kDelete:
      curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, "DELETE");
      return;
    case HttpMethod::kPut:
      curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, "PUT");
      break;
    case HttpMethod::kPatch:
      curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, "PATCH");
      break;
    case HttpMethod::kPost:
      break;
    default:
      return;
  }
  // Also when it is empty: a POST without these would read its body from standard input.
  curl_easy_setopt(easy, CURLOPT_POSTFIELDS, body_.data());
  curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body_.size()));
}

void CurlHttpRequestBase::SetupProxy() {
  CURL* const easy = easy_handle();
  // As for the links, the setting alone decides; the environment's proxy variables have no say.
  curl_easy_setopt(easy, CURLOPT_NOPROXY, "");
  curl_easy_setopt(easy, CURLOPT_PROXY, proxy_.IsEnabled() ? proxy_.host.c_str() : "");
  if (!proxy_.IsEnabled()) return;
  if (IPAddress::FromIPLiteral(proxy_.host).IsIPv6()) {
    curl_easy_setopt(easy, CURLOPT_PROXY, ("[" + proxy_.host + "]").c_str());
  }
  for (const auto& [type, curl_type] : kCurlProxyTypes) {
    if (type == proxy_.type) curl_easy_setopt(easy, CURLOPT_PROXYTYPE, curl_type);
  }
  curl_easy_setopt(easy, CURLOPT_PROXYPORT, long{proxy_.port});
  // The proxy's answer to CONNECT must not pass for the server's.
  curl_easy_setopt(easy, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
  if (proxy_.user_name.empty()) return;
  curl_easy_setopt(easy, CURLOPT_PROXYUSERNAME, proxy_.user_name.c_str());
  if (!proxy_.password.empty()) {
    curl_easy_setopt(easy, CURLOPT_PROXYPASSWORD, proxy_.password.c_str());
  }
}

void CurlHttpRequestBase::OnSessionClosed() {
  header_list_.reset();
  std::string().swap(body_);
}

}  // namespace net
