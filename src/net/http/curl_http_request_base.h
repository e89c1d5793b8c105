#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "extension/any.h"
#include "net/base/proxy_setting.h"
#include "net/http/curl_network_session.h"

struct curl_slist;

namespace net {

enum class HttpMethod : uint32_t { kGet = 0, kPost = 1, kDelete = 2, kPut = 3, kPatch = 4 };

inline constexpr int kHttpOk = 200;

using HttpHeaders = std::map<std::string, std::string>;

// The times count from the transfer's start.
struct ConnectionStatistics {
  uint32_t name_lookup_ms = 0;
  uint32_t connect_ms = 0;
  uint32_t tls_ready_ms = 0;
  uint32_t total_ms = 0;
  std::string server_address;   // Of the connection, or of the last attempt at one.
  uint64_t content_length = 0;  // Only after a success, and when the server stated it.
  uint64_t downloaded_bytes = 0;
  char error_text[256] = {};
};

// What is sent, and how. Only "http" and "https" are spoken, also after a redirect. The setters
// are called before the request is posted.
class CurlHttpRequestBase : public CurlNetworkSession {
 public:
  CurlHttpRequestBase(std::string url, HttpMethod method);
  ~CurlHttpRequestBase() override;

  // Replaces the header that libcurl would send under this name. A line break or a zero byte in
  // either text is refused: the request is not sent and completes with kTransferBadHeader.
  void AddHeader(const std::string& name, const std::string& value);
  void AddHeaders(const HttpHeaders& headers);

  // A body makes the request a POST, an empty one a GET. Always true.
  bool SetPostFields(std::string body);
  bool SetPostFields(const void* data, size_t length);
  // After SetPostFields, for a body that goes with another method.
  void SetMethod(HttpMethod method) { method_ = method; }

  // Without an enabled proxy the request goes direct.
  void SetProxy(ProxySetting proxy) { proxy_ = std::move(proxy); }
  // Takes the process's proxy as it is now.
  void UseProcessProxy();

  // For the whole transfer, not counting the wait in the queue. None when 0 or less.
  void SetTimeout(int32_t milliseconds) { timeout_ms_ = milliseconds; }

  void SetUserData(kbase::any data) { user_data_ = std::move(data); }
  kbase::any GetUserData() const { return user_data_; }

  // Whether the session manager's watchers hear of the completion; by default they do.
  void SetNotifyWatcher(bool notify) { notify_watcher_ = notify; }

  const std::string& url() const { return url_; }
  HttpMethod method() const { return method_; }
  // After the completion: the status as the completion callback gets it, and the time since the
  // request was queued.
  int status_code() const { return status_code_; }
  uint32_t elapsed_ms() const { return elapsed_ms_; }

 protected:
  bool SetupSession() override;
  void OnSessionClosed() override;

  int status_code_ = 0;
  uint32_t elapsed_ms_ = 0;
  bool notify_watcher_ = true;
  ConnectionStatistics statistics_;

 private:
  struct ListDeleter {
    void operator()(curl_slist* list) const;
  };

  void SetupConnection();
  void SetupMethod();
  void SetupProxy();

  const std::string url_;
  HttpMethod method_;
  int32_t timeout_ms_ = 0;
  ProxySetting proxy_;
  std::unique_ptr<curl_slist, ListDeleter> header_list_;
  bool has_refused_header_ = false;
  std::string host_;  // The value of the "Host" header.
  std::string body_;
  kbase::any user_data_;
};

// Hears of finished requests, on the transfer thread, before their callers do.
class IURLSessionWatcher {
 public:
  virtual ~IURLSessionWatcher() = default;
  virtual void OnFinished(const std::shared_ptr<CurlHttpRequestBase>& request) = 0;
};

}  // namespace net
