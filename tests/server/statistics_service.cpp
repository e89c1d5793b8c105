/*
 * Serves a policy and a report path over HttpServer, and lets tests wait for an event in the
 * reports that arrive.
 */
#include "tests/server/statistics_service.h"

#include <json/reader.h>

#include <stdexcept>

#include "tests/server/wire.h"

namespace kiv_test {

StatisticsService::StatisticsService() {
  SetPolicy(R"("minInterval": 1, "maxInterval": 1)");
  Handle(kReportPath, HttpResponse());
}

void StatisticsService::SetPolicy(const std::string& members) {
  HttpResponse policy;
  policy.body = R"({"code": 200, "data": {"endpoint": ")" + Url() + "\", " + members + "}}";
  Handle(kPolicyPath, policy);
}

Json::Value StatisticsService::ReadReport(const HttpRequest& request) {
  Json::Value report;
  if (!Json::Reader().parse(Gunzip(request.body), report)) {
    throw std::runtime_error("The report is not JSON");
  }
  return report;
}

Json::Value StatisticsService::WaitForEvent(
    const std::string& name, const std::function<bool(const Json::Value&)>& matches) const {
  // Each pass waits until index + 1 reports have come and reads only the one at `index`, so
  // reports are checked once each, in order. The loop ends with a match or an exception.
  for (size_t index = 0;; ++index) {
    const Json::Value report = ReadReport(WaitForRequests(kReportPath, index + 1)[index]);
    for (const Json::Value& event : report["event"][name]) {
      if (!matches || matches(event)) return event;
    }
  }
}

}  // namespace kiv_test
