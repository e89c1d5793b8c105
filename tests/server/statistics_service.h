#pragma once

#include <json/value.h>
#include <json/writer.h>  // So that a failing test prints values as JSON.

#include <functional>
#include <string>

#include "tests/server/http_server.h"

namespace kiv_test {

// Plays the statistics service: it hands out a policy that names itself as the endpoint, and takes
// reports.
class StatisticsService : public HttpServer {
 public:
  static constexpr char kPolicyPath[] = "/dispatcher/req";
  static constexpr char kReportPath[] = "/statics/report/common/form";

  // At first the policy asks for a report every second.
  StatisticsService();

  // `members` is JSON text that follows the endpoint in the policy's "data", without braces.
  void SetPolicy(const std::string& members);

  // The document that a request to kReportPath carries.
  static Json::Value ReadReport(const HttpRequest& request);

  // The first reported event of that name that `matches`. Throws, which fails the test, when none
  // arrives in time.
  Json::Value WaitForEvent(const std::string& name,
                           const std::function<bool(const Json::Value&)>& matches = {}) const;
};

}  // namespace kiv_test
