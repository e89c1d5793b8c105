#include "core_basics/global_config.h"
#include "core_basics/private_server_setting.h"
#include "extension/deployment.h"
#include "extension/file/app_data.h"
#include "kiv_chatroom/kiv_chatroom_lib/misc/misc_manager.h"
#include "tests/c_app/c_app_test.h"
#include "tests/server/object_storage.h"
#include "tests/support/process.h"

namespace kiv_test {
namespace {

using testing::HasSubstr;

class RoomLogUpload : public CAppTest {
 protected:
  // Enters a room that has tokens for `storage`.
  void EnterWith(ObjectStorage& storage) {
    kbase::DeploymentSettings settings;
    settings.upload_host = storage.authority();
    kbase::SetDeploymentSettingsForTesting(settings);
    storage.IssueTokensThrough(server);
    link = Enter();
    server.Expect(kMiscService, misc_command::kUploadTokens);
    Settle();
    folder = kbase::GetAppDataPath();
  }

  void AskForTheLog() { link->Push(kMiscService, misc_command::kUploadLog, ""); }
  bool HasArchive() const {
    return testing::Value(ListFiles(folder), testing::Contains(HasSubstr("/kiv_chatroom_zip_")));
  }

  std::shared_ptr<LinkConnection> link;
  std::string folder;
};

TEST_F(RoomLogUpload, APushUploadsTheLogsAndReportsTheirAddress) {
  const CertificateAuthority authority;
  ObjectStorage storage(authority.IssueForLoopback());
  EnterWith(storage);
  WriteFile(folder + "cacert.pem", authority.pem());
  for (const char* name : {"krtc_vchat.log", "rsx_comp/a/b.log", "private.db"}) {
    WriteFile(folder + name, name);
  }
  AskForTheLog();

  const Request report = server.Expect(kMiscService, misc_command::kCommitLog);
  const std::string url = Reader(report.body).Text();
  EXPECT_THAT(url, testing::StartsWith(storage.Url("/bucket/object-1?createTime=")));
  EXPECT_FALSE(HasArchive());
  const std::string archive = storage.FileOf(url);
  EXPECT_EQ(RunCommand("unzip -tq " + archive).exit_code, 0);
  const std::string names = RunCommand("unzip -Z1 " + archive).output;
  EXPECT_THAT(names, testing::MatchesRegex("(log/[^\n]+\n)+krtc_vchat.log\nrsx_comp/a/b.log\n"));
  EXPECT_THAT(RunCommand("unzip -p " + archive + " 'log/*.log'").output, HasSubstr("##feedback:"));
  EXPECT_EQ(CountInLog("upload-token"), 0u);
}

TEST_F(RoomLogUpload, AFailedUploadReportsNoAddress) {
  ObjectStorage storage;
  EnterWith(storage);
  base::core::GlobalConfig::GetInstance()->useHttps = false;
  storage.Intercept([](HttpExchange& exchange) { return exchange.Respond({.status = 500}); });
  AskForTheLog();
  storage.WaitForRequest();
  ASSERT_TRUE(WaitUntil([&] { return !HasArchive(); }));

  // The first report, and the only one, is that of the next upload.
  storage.Intercept({});
  server.Refuse(kMiscService, misc_command::kCommitLog, 403);
  Inbox<int> codes;
  kiv_chatroom::MiscManager::GetInstance()->Feedback(kRoom, "",
                                                     [&](int code) { codes.Push(code); });
  EXPECT_EQ(codes.Pop(), 403);
  EXPECT_THAT(server.Expect(kMiscService, misc_command::kCommitLog).body, HasSubstr("object-2"));
  EXPECT_EQ(server.Count(kMiscService, misc_command::kCommitLog), 1u);
}

TEST_F(RoomLogUpload, LeavesNoArchiveBehindWhenItHasNoToken) {
  server.Refuse(kMiscService, misc_command::kUploadTokens, 403);
  link = Enter();
  server.Expect(kMiscService, misc_command::kUploadTokens);
  Settle();
  folder = kbase::GetAppDataPath();
  for (int push = 0; push < 3; ++push) AskForTheLog();
  ASSERT_TRUE(WaitUntil([&] { return CountInLog("no upload token for the log") == 3; }));
  EXPECT_FALSE(HasArchive());
}

TEST_F(RoomLogUpload, APrivateDeploymentNamesItsOwnHost) {
  const CertificateAuthority authority;
  ObjectStorage storage(authority.IssueForLoopback());
  EnterWith(storage);
  WriteFile(folder + "cacert.pem", authority.pem());
  base::core::PrivateServerSetting::GetInstance()->Update([](auto& values) {
    values.enabled = true;
    values.default_vlt_upload_host = "files.example";
  });
  AskForTheLog();
  EXPECT_EQ(storage.WaitForRequest().Header("Host"), "files.example");
}

}  // namespace
}  // namespace kiv_test
