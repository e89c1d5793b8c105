// What the storage does that only the internals can provoke or observe.
#include "core/runtime/core_registry.h"
#include "core/runtime/kiv_core.h"
#include "extension/deployment.h"
#include "kiv_chatroom/v2_impl/context/context.h"
#include "kiv_chatroom/v2_impl/storage/chatroom_storage.h"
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

// The storage of one entry of the instance, as the context makes them, on the instance's core.
TEST_F(V2StorageTest, EachTransferAsksTheInstanceForTheFileChannelOfThisEntry) {
  Start();
  const uint32_t id = alice->client->getInstanceId();
  const auto core = base::core::GetKivCore(base::core::CoreLine::kInstance, id);
  const auto context = std::make_shared<v2::V2KIVChatroomContext>(id, core, option);
  const auto thumbnail = [&](v2::V2KIVChatroomStorage& storage) {
    storage.getThumbUrl(
        "http://files.invalid/a", v2::V2KIV_DOWNLOAD_ATTACHMENT_TYPE_THUMBNAIL, {},
        [&](const v2::V2KIVResourceAddress&) { answers.Push("ok"); },
        [&](const v2::V2KIVError& error) {
          answers.Push(std::to_string(error.code) + " " + Detail(error, "fcsService"));
        });
    return answers.Pop();
  };

  const auto first = std::make_shared<v2::V2KIVChatroomStorage>(context);
  first->initialize();
  EXPECT_EQ(thumbnail(*first), "ok");
  // Without the instance's object there is no channel, and with it back there is again.
  const uint32_t object = core->GetResilixObjectId();
  core->SetResilixObjectId(0);
  EXPECT_EQ(thumbnail(*first), "190002 null");
  core->SetResilixObjectId(object);
  EXPECT_EQ(thumbnail(*first), "ok");

  // Whoever still holds the storage of an entry that has ended cannot use the next one's channel.
  first->uninitialize();
  const auto next = std::make_shared<v2::V2KIVChatroomStorage>(context);
  next->initialize();
  EXPECT_EQ(thumbnail(*next), "ok");
  EXPECT_EQ(thumbnail(*first), "190002 null");
}

}  // namespace
}  // namespace kiv_test
