#include "statistics/logging_uploader.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core_basics/global_config.h"
#include "core_basics/url_session_holder.h"
#include "extension/deployment.h"
#include "resilix/resilix_environment.h"
#include "statistics/log_archive.h"
#include "tests/server/crypto.h"
#include "tests/server/object_storage.h"
#include "tests/server/statistics_service.h"
#include "tests/support/app_data_folder.h"
#include "tests/support/log_capture.h"
#include "tests/support/process.h"

namespace kiv_statistics {
namespace {

using namespace kiv_test;
using qz_resilix::ResilixEnvironment;
using testing::Contains;
using testing::ContainsRegex;
using testing::StartsWith;

constexpr char kTokenPath[] = "/sdklog/getToken";
constexpr char kSecret[] = "0123456789abcdef0123456789abcdef";

class LogUpload : public testing::Test {
 protected:
  LogUpload() {
    kbase::DeploymentSettings settings;
    settings.upload_host = storage.authority();
    settings.download_domain = "logs.example";
    settings.log_token_url = service.Url(kTokenPath);
    settings.log_checksum_secret = kSecret;
    kbase::SetDeploymentSettingsForTesting(settings);
    WriteFile(folder + "cacert.pem", authority.pem());
    WriteFile(folder + "log/today.log", "a line");
    service.Handle(kTokenPath, std::bind_front(&LogUpload::IssueToken, this));
    ResilixEnvironment::StartResilixEnvironment({}, {});
    reporter.Init();
  }
  ~LogUpload() override {
    uploader.Stop();
    reporter.Stop();
    base::core::UninitURLSessionManager();
    ResilixEnvironment::ExitResilixEnvironment(0, false);
  }

  HttpResponse IssueToken(const HttpRequest& request) {
    const std::string signed_text =
        request.body + request.Header("Nonce") + request.Header("CurTime") + kSecret;
    if (request.Header("CheckSum") != HexDigest("SHA1", signed_text)) return {.status = 403};
    const Tags token = storage.IssueToken();
    return {.body = R"({"data": {"bucket": "bucket", "xVltToken": ")" +
                    token.at(token_tag::kToken) + R"(", "fileName": ")" +
                    token.at(token_tag::kObject) + "\"}}"};
  }

  size_t ArchiveCount() const {
    return std::ranges::count_if(ListFiles(folder),
                                 [](const std::string& path) { return path.ends_with(".zip"); });
  }
  void UploadToItsEnd() {
    uploader.Start("key");
    ASSERT_TRUE(WaitUntil([&] { return !uploader.IsUploading(); }));
  }

  const AppDataFolder data;
  const std::string folder = kbase::GetAppDataPath();
  const LogCapture log;
  const CertificateAuthority authority;
  ObjectStorage storage{authority.IssueForLoopback()};
  StatisticsService service;
  StatReporter reporter;
  LoggingUploader uploader{reporter};
};

TEST_F(LogUpload, APolicyThatAsksForTheLogsGetsTheirArchiveAndItsAddress) {
  for (const char* name :
       {"log/deep/no.log", "rsx_comp/a/b.log", "app/x/y.txt", "own/z", "no.db"}) {
    WriteFile(folder + name, name);
  }
  // It overlaps the "app" folder, whose file is packed once all the same.
  base::core::GlobalConfig::GetInstance()->customizeLogCollectionDirectory = folder + "app/x";
  service.SetPolicy(R"("logfetch": true, "minInterval": 1, "maxInterval": 1)");
  reporter.SetURLSessionManager(base::core::GetURLSessionManager());
  reporter.SetRequestDomains(service.Url());
  reporter.SetAppkey("app-key", 0);

  const Json::Value event = service.WaitForEvent("kiv_sdk_log_report");
  EXPECT_EQ(event["log_url"], "https://logs.example/bucket/object-1");
  const std::string archive = storage.FileOf(event["log_url"].asString());
  EXPECT_EQ(event["log_size"].asUInt64(), ReadFile(archive).size());
  EXPECT_EQ(RunCommand("unzip -Z1 " + archive).output,
            "log/today.log\nrsx_comp/a/b.log\napp/x/y.txt\n");
  EXPECT_EQ(RunCommand("unzip -p " + archive + " log/today.log").output, "a line");
  EXPECT_EQ(storage.WaitForRequest().Header("Content-Type"), "application/x-zip");

  const HttpRequest request = service.WaitForRequest(kTokenPath);
  EXPECT_EQ(request.Header("AppKey"), "app-key");
  EXPECT_THAT(request.body, testing::MatchesRegex(
                                R"(\{"appkey":"app-key","deviceInfo":"[^"]+","ext":"zip","md5":")" +
                                HexDigest("MD5", ReadFile(archive)) +
                                R"(","platform":"PC","sdktype":"im","sdkver":"10\.10\.0"\})"
                                "\n"));
  EXPECT_TRUE(WaitUntil([&] { return ArchiveCount() == 0; }));
  EXPECT_FALSE(log.Has("upload-token"));

  reporter.Stop();
  EXPECT_TRUE(
      WaitUntil([] { return !testing::Value(ThreadNames(), Contains(StartsWith("kiv_log"))); }));
}

TEST_F(LogUpload, AFailedStepIsLoggedAndKeepsTheArchive) {
  const std::pair<HttpResponse, const char*> cases[] = {
      {{.status = 500}, "failed to get upload parameter. curl code: 0, code: 500"},
      {{.body = R"({"xVltToken": "s3cret)"}, "json string. content: 21 bytes"},
      {{.body = "[]"}, "has no [data] field."},
      {{.body = R"({"data": {"xVltToken": []}})"}, "has no [xVltToken] field."},
      {{.body = R"({"data": {"xVltToken": "s3cret", "bucket": "b"}})"}, "has no [fileName] field."},
      {{.body = R"({"data": {"xVltToken": "s3cret", "bucket": "b", "fileName": "f"}})"},
       "upload status changed, status: 3"},
  };
  size_t archives = 0;
  for (const auto& [reply, line] : cases) {
    service.Handle(kTokenPath, reply);
    UploadToItsEnd();
    EXPECT_TRUE(log.Has(line)) << line;
    EXPECT_EQ(ArchiveCount(), ++archives) << line;
  }
  ResilixEnvironment::ExitResilixEnvironment(0, false);
  UploadToItsEnd();
  EXPECT_TRUE(log.Has("kiv high availability tool is empty."));
  EXPECT_FALSE(log.Has("s3cret") || log.Has("submit log file"));
}

TEST_F(LogUpload, AStartDuringAnUploadIsIgnored) {
  storage.Hold("*");
  uploader.Start("first");
  storage.WaitForRequest();
  uploader.Start("second");
  storage.Release("*");
  ASSERT_TRUE(WaitUntil([&] { return !uploader.IsUploading(); }));
  EXPECT_EQ(service.Requests(kTokenPath).size(), 1u);
  EXPECT_TRUE(log.Has("download URL: https://logs.example/bucket/object-1"));
  EXPECT_EQ(ArchiveCount(), 0u);
}

TEST_F(LogUpload, OnlyAnArchiveWhoseNameIsTakenGetsANumber) {
  std::vector<std::string> names;
  while (names.empty() || !names.back().ends_with("_2.zip")) {
    names.push_back(WriteLogArchive("kiv_zip_", {}));
    ASSERT_LT(names.size(), 100u);
  }
  EXPECT_THAT(names.front(), ContainsRegex(R"(/kiv_zip_[0-9]{8}_[0-9]{6}\.zip$)"));
  EXPECT_EQ(ArchiveCount(), names.size());
}

}  // namespace
}  // namespace kiv_statistics
