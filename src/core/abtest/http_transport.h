// The shape of a function that carries the A/B-test client's request.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace base::core {

enum class HttpMethod : uint32_t { kGet = 0, kPost = 1, kDelete = 2, kPut = 3, kPatch = 4 };

struct HttpRequestCheckParam {
  int32_t status_code = 0;
  std::string body;
  std::string url;
  std::string server_address;
  uint32_t attempt = 0;
};

struct HttpRequestCompleteParam {
  uint64_t duration = 0;
  int32_t status_code = 0;
  std::string message;
  std::string server_address;
  std::string body;
};

using HttpRequestCheck = std::function<bool(const HttpRequestCheckParam&, bool& retry)>;
using HttpRequestCompletion = std::function<void(const HttpRequestCompleteParam&)>;
using ABTestHttpRequestCallback =
    std::function<void(const std::string& url, HttpMethod method, const std::string& body,
                       HttpRequestCheck check, HttpRequestCompletion completion)>;

// Sends a JSON request through the high-availability layer. While that is not started, nothing is
// sent and nothing is called.
void SendThroughResilix(const std::string& url, HttpMethod method, const std::string& body,
                        HttpRequestCheck check, HttpRequestCompletion completion);

}  // namespace base::core
