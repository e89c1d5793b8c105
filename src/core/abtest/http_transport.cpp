/*
 * Adapts the A/B-test client's request to the resilix layer: it fills in that layer's request
 * object and wraps both callbacks so that they get this module's parameter types. The layer's tool
 * is asked for anew on each call.
 */
#include "core/abtest/http_transport.h"

#include <utility>

#include "resilix/resilix_environment.h"

namespace base::core {

void SendThroughResilix(const std::string& url, HttpMethod method, const std::string& body,
                        HttpRequestCheck check, HttpRequestCompletion completion) {
  const auto tool = qz_resilix::ResilixEnvironment::GetResilixToolObject();
  if (!tool) return;
  std::shared_ptr<qz_resilix::HttpRequest> request;
  tool->CreateHttpRequest(request);
  request->method = static_cast<uint32_t>(method);
  request->url = url;
  request->body = body;
  request->headers = "Content-Type: application/json";
  request->kind = qz_resilix::kABTestRequestKind;
  request->check = [check = std::move(check)](const auto& response, bool& retry) {
    // The values go in by position, so their order must match HttpRequestCheckParam's fields; the
    // retry flag passes through by reference.
    return check({response.status_code, response.body, response.url, response.server_address,
                  response.attempt},
                 retry);
  };
  request->completion = [completion = std::move(completion)](const auto& result) {
    completion(
        {result.duration, result.status_code, result.message, result.server_address, result.body});
  };
  tool->SendHttpRequest(request);
}

}  // namespace base::core
