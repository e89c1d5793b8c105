// What the storage tells the statistics service, whose address only the internals can change.
#include "extension/deployment.h"
#include "tests/e2e/v2/storage_fixture.h"
#include "tests/server/statistics_service.h"

namespace kiv_test {
namespace {

TEST_F(V2StorageTest, ReportsEachTransferWithoutItsToken) {
  StatisticsService statistics;
  kbase::DeploymentSettings settings;
  settings.statistics_domains = statistics.Url();
  kbase::SetDeploymentSettingsForTesting(settings);
  option.fcsOption.fcsAuthType = 1;
  option.fcsOption.customAuthUA = "App/1";
  option.privateServerOption->vltAccelerateHosts = {"slow.invalid"};
  option.privateServerOption->vltAccelerateAddress = storage.authority();
  Enter();

  storage.Put("object", "whole");
  files().downloadFile("http://slow.invalid/bucket/object", folder / "file", record, record, {});
  NextValue();
  EXPECT_EQ(storage.WaitForRequest().Header("User-Agent"), "App/1");
  storage.Handle("*", {.status = 500});
  files().uploadFile(files().makeUploadFileTask({folder / "file", ""}), record, record, {});
  EXPECT_EQ(answers.Pop(), "194006");

  const auto event_of = [&](int action) {
    return statistics.WaitForEvent(
        "kiv_sdk_resources", [=](const Json::Value& event) { return event["action"] == action; });
  };
  const Json::Value download = event_of(0);
  EXPECT_EQ(download["state"], 0);
  EXPECT_EQ(download["full_size"], 5);
  EXPECT_EQ(download["remote_addr"], storage.Url("/bucket/object"));
  EXPECT_TRUE(download["v2"].asBool());
  const Json::Value upload = event_of(1);
  EXPECT_EQ(upload["http_code"], 500);
  EXPECT_EQ(upload["req_headers"], "[\"x-vlt-token: ***\"]\n");
}

}  // namespace
}  // namespace kiv_test
