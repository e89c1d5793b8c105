#include "statistics/events/transfer_event.h"

#include <gtest/gtest.h>
#include <json/writer.h>

#include "resilix/file_channel.h"

namespace kiv_statistics {
namespace {

TEST(TransferEvent, ShowsHeadersOnlyForAFailure) {
  qz_resilix::FCSMonitorResult attempt;
  attempt.secondary_kind = 1;
  attempt.transferred_size = 70;
  Json::Value json = StatEventVLT(attempt).ToJson();
  EXPECT_EQ(json["state"], 1);
  EXPECT_EQ(json["operation_type"], 2);
  EXPECT_EQ(json["full_size"].asInt(), 0);
  EXPECT_EQ(json["req_headers"], "null\n");
  EXPECT_FALSE(json.isMember("rsp_headers") || json.isMember("context"));

  attempt.response_headers = {"A: 1", "B: 2"};
  EXPECT_EQ(StatEventVLT(attempt).ToJson()["rsp_headers"], "[\"A: 1\",\"B: 2\"]\n");

  attempt.succeeded = true;
  attempt.direction = qz_resilix::FCSMonitorResult::kUpload;
  json = StatEventVLT(attempt).ToJson();
  EXPECT_EQ(json["action"], 1);
  EXPECT_EQ(json["operation_type"], 1);
  EXPECT_EQ(json["full_size"].asInt(), 70);
  EXPECT_FALSE(json.isMember("req_headers") || json.isMember("rsp_headers"));
}

}  // namespace
}  // namespace kiv_statistics
