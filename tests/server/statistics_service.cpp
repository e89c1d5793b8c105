#include "tests/server/statistics_service.h"

#include <json/reader.h>
#include <zlib.h>

#include <stdexcept>

namespace kiv_test {
namespace {

std::string Gunzip(std::string compressed) {
  constexpr int kGzipOnly = 16 + MAX_WBITS;
  z_stream stream{};
  inflateInit2(&stream, kGzipOnly);
  stream.next_in = reinterpret_cast<Bytef*>(compressed.data());
  stream.avail_in = static_cast<uInt>(compressed.size());
  std::string text;
  int result = Z_OK;
  while (result == Z_OK) {
    char chunk[4096];
    stream.next_out = reinterpret_cast<Bytef*>(chunk);
    stream.avail_out = sizeof chunk;
    result = inflate(&stream, Z_NO_FLUSH);
    text.append(chunk, sizeof chunk - stream.avail_out);
  }
  inflateEnd(&stream);
  if (result != Z_STREAM_END) throw std::runtime_error("The report is not gzipped");
  return text;
}

}  // namespace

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
  for (size_t index = 0;; ++index) {
    const Json::Value report = ReadReport(WaitForRequests(kReportPath, index + 1)[index]);
    for (const Json::Value& event : report["event"][name]) {
      if (!matches || matches(event)) return event;
    }
  }
}

}  // namespace kiv_test
