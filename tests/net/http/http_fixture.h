#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "net/http/url_session_manager.h"
#include "tests/server/http_server.h"
#include "tests/support/wait.h"

namespace net {

struct Completion {
  std::string url;
  int result;
  int status;
  HttpHeaders headers;
  std::string body;
  ConnectionStatistics statistics;
};

MATCHER_P2(Completes, result, status, "") {
  *result_listener << "result " << arg.result << ", status " << arg.status << " ("
                   << arg.statistics.error_text << ")";
  return arg.result == result && arg.status == status;
}

// A running session manager and a server.
class HttpFixture : public testing::Test {
 protected:
  using Request = std::shared_ptr<CurlHttpRequest>;

  void SetUp() override { ASSERT_TRUE(manager_->Init(15)); }

  void TearDown() override {
    manager_->Uninit();
    EXPECT_TRUE(completions_.empty()) << "A completion that the test did not expect";
  }

  // Further arguments go to the request's constructor.
  template <typename... Arguments>
  Request Make(const std::string& url, Arguments... arguments) {
    const auto on_completion = [this, url](const HttpHeaders& headers, const auto& body, int result,
                                           int status, const ConnectionStatistics& statistics) {
      completions_.Push({url, result, status, headers, *body, statistics});
    };
    const auto request = std::make_shared<CurlHttpRequest>(url, on_completion, arguments...);
    request->SetLowSpeedLimit(1, 600);
    return request;
  }

  Completion Run(const Request& request) {
    manager_->PostRequest(request);
    return completions_.Pop();
  }

  Completion Get(const std::string& url) { return Run(Make(url)); }

  kiv_test::HttpServer server_;
  kiv_test::Inbox<Completion> completions_;
  const std::shared_ptr<URLSessionManager> manager_ = std::make_shared<URLSessionManager>();
};

}  // namespace net
