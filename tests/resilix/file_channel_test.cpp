/*
 * Drives uploads and downloads of the file channel against a local object storage. An upload first
 * asks the host for a token: the fixture catches that request on the link, keeps its correlation
 * number, and sends the answer back through the same link. Results and reports of attempts then
 * arrive in inboxes, where the tests wait for them. Settings are changed before Init, tasks are
 * started after it, and Uninit ends whatever still runs.
 */
#include "resilix/file_channel.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <thread>

#include "core_basics/url_session_holder.h"
#include "extension/deployment.h"
#include "resilix/file_channel_impl.h"
#include "tests/server/object_storage.h"
#include "tests/support/files.h"
#include "tests/support/process.h"
#include "tests/support/wait.h"

namespace qz_resilix {
namespace {

using namespace kiv_test;
using Code = EMResilixFCSErrorCode;
using testing::Contains;
using testing::IsEmpty;
using testing::StartsWith;

// The test plays the host, and answers the channel's requests by hand.
class FileChannelTest : public testing::Test {
 protected:
  // Init is left to the tests, so that they can change the settings first or try the service
  // before it is initialised.
  FileChannelTest() {
    settings.upload_address = storage.Url();
    settings.use_https = false;
    link->send = [this](const _FCSChannelPack& pack) { token_requests.Push(pack.correlation); };
    service->SetMonitorCallback(
        [this](const FCSMonitorResult& attempt) { attempts.Push(attempt); });
    WriteFile(source, content);
  }
  // The callbacks capture the fixture, so the service is shut down here, before the inboxes are
  // destroyed. For a test that has called Uninit itself this is a second call.
  ~FileChannelTest() override {
    service->Uninit();
    base::core::UninitURLSessionManager();
  }

  void Init() { ASSERT_TRUE(service->Init(link, settings)); }

  // Remembers the thread that asks for the callback, and expects each result on another one, so a
  // result delivered from inside the starting call would fail.
  FCSResultCallback OnResult() {
    return [this, caller = std::this_thread::get_id()](FCSTaskHandle, const FCSResult& result) {
      EXPECT_NE(std::this_thread::get_id(), caller);
      results.Push(result);
    };
  }
  FCSTaskHandle StartUpload() {
    return service->StartUpload({source, "", "scene", OnResult(), {}});
  }
  FCSTaskHandle StartDownload(const std::string& url, const std::string& path) {
    return service->StartDownload({url, path, FCSResourceKind::kSource, {}, OnResult(), {}});
  }
  // Waits until the channel has asked for a token, then answers under the correlation number of
  // that request, which ties the answer to its upload.
  void AnswerToken(int32_t code, const std::string& body) {
    link->receive({.command = 1, .code = code, .correlation = token_requests.Pop(), .data = body});
  }
  // One upload from start to result. The token can be answered only after StartUpload, because
  // that is what causes the request.
  FCSResult Upload(const Tags& token) {
    StartUpload();
    AnswerToken(200, Writer().Maps({token}));
    return results.Pop();
  }

  ObjectStorage storage;
  const TempDir folder, downloads;
  const std::string source = folder / "source";
  const std::string content = RandomBytes(1000000);
  Inbox<uint64_t> token_requests;
  Inbox<FCSResult> results;
  Inbox<FCSMonitorResult> attempts;
  FCSInitSettings settings;
  const std::shared_ptr<_IQZResilixFCSChannel> link = std::make_shared<_IQZResilixFCSChannel>();
  const std::shared_ptr<IQZResilixFCSService> service = std::make_shared<FileChannel>();
};

TEST_F(FileChannelTest, UploadsToTheAddressElseTheHostElseTheDeployment) {
  // With both an address and a host set, the connection goes to the address, which is the storage,
  // and the host appears only in the Host header.
  settings.upload_host = "files.example";
  Init();
  const FCSResult result = Upload(storage.IssueToken());
  EXPECT_EQ(result.code, Code::kSuccess);
  EXPECT_TRUE(storage.ContentOf(result.url) == content);
  EXPECT_EQ(storage.WaitForRequest().Header("Host"), "files.example");

  const FCSMonitorResult attempt = attempts.Pop();
  EXPECT_TRUE(attempt.succeeded);
  EXPECT_EQ(attempt.direction, FCSMonitorResult::kUpload);
  EXPECT_EQ(attempt.transferred_size, content.size());
  // The index starts at zero, so a report with index 0 belongs to a single request.
  EXPECT_EQ(attempt.index + 1, storage.Requests().size());
  EXPECT_EQ(attempt.connect_ip, "127.0.0.1");
  // The report must show that the token header was sent without revealing its value.
  EXPECT_THAT(attempt.request_headers, Contains("x-vlt-token: ***"));

  // The first round names the storage in the settings, the second only in the deployment. A new
  // channel is needed each time, because the fixture's own has already been initialised with the
  // former settings.
  for (const bool host_given : {true, false}) {
    kbase::DeploymentSettings deployment;
    settings.upload_address = settings.upload_host = "";
    (host_given ? settings.upload_host : deployment.upload_host) = storage.authority();
    kbase::SetDeploymentSettingsForTesting(deployment);
    const auto other = std::make_shared<FileChannel>();
    other->Init(link, settings);
    other->StartUpload({source, "", "scene", OnResult(), {}});
    Tags token = storage.IssueToken();
    // Without an address in the token, the channel has to find the file's address elsewhere, and
    // it must not fall back to the upload host.
    token.erase(token_tag::kUrl);
    AnswerToken(200, Writer().Maps({token}));
    EXPECT_THAT(results.Pop().url,
                StartsWith("http://download.storage.kiv.invalid/bucket/object-"));
  }
}

TEST_F(FileChannelTest, AnUploadWithoutAGoodTokenFailsAndSendsNothing) {
  Init();
  // In order: an error code, a list without a token, a body of one byte, and an object name that
  // climbs out of its bucket.
  const std::pair<int32_t, std::string> answers[] = {
      {416, ""},
      {200, Writer().Maps({})},
      {200, "\x05"},
      {200, Writer().Maps({{{token_tag::kBucket, "b"}, {token_tag::kObject, "../o"}}})},
  };
  for (const auto& [code, body] : answers) {
    StartUpload();
    AnswerToken(code, body);
    EXPECT_EQ(results.Pop().code, Code::kNoToken) << code << body;
  }
  Tags token = storage.IssueToken();
  // The line break would turn the rest of the token into a header of its own, so the upload must
  // fail before a request is sent.
  token[token_tag::kToken] += "\r\nEvil: 1";
  EXPECT_EQ(Upload(token).code, Code::kFailed);
  EXPECT_THAT(storage.Requests(), IsEmpty());
  // The first report belongs to the first answer above: the code that refused the token is passed
  // on, even though nothing was uploaded.
  EXPECT_EQ(attempts.Pop().external_code, 416);
}

TEST_F(FileChannelTest, AFileThatShrinksOrIsRefusedGetsNoAddress) {
  Init();
  // Cuts the file from 1000000 bytes to 5 once the first request has arrived, when its size is
  // already known to the channel. The last request must then not declare the object complete.
  storage.Intercept([this](HttpExchange&) {
    WriteFile(source, "short");
    return false;
  });
  const FCSResult shrunk = Upload(storage.IssueToken());
  EXPECT_EQ(shrunk.code, Code::kFileError);
  EXPECT_EQ(shrunk.url, "");
  EXPECT_EQ(storage.Requests().back().Query("complete"), "false");

  Tags token = storage.IssueToken();
  token[token_tag::kToken] = "forged";
  const FCSResult refused = Upload(token);
  EXPECT_EQ(refused.http_code, 403);
  EXPECT_EQ(refused.url, "");
}

TEST_F(FileChannelTest, AFailedDownloadLeavesTheFormerFileAndNothingElse) {
  Init();
  const std::string path = downloads / "file";
  WriteFile(path, "former");
  // Promises 1000 bytes and sends 13, so the download ends early with a part already received.
  storage.Script("/cut", [](HttpExchange& exchange) {
    exchange.SendHead(200, 1000);
    exchange.SendBody("not that much");
  });
  // The file behind the last address exists, so only its scheme can make it fail. The listing
  // after each failure shows that no partial file stays beside the former one.
  for (const std::string& url : {storage.Url("/cut"), storage.Url("/none"), "file://" + source}) {
    StartDownload(url, path);
    EXPECT_EQ(results.Pop().code, Code::kFailed) << url;
    EXPECT_EQ(ListFiles(downloads.path()), std::vector{path}) << url;
    EXPECT_EQ(ReadFile(path), "former") << url;
  }

  // The redirect has a body of its own, which must not end up in the file.
  storage.Handle(
      "/moved",
      {.status = 302, .body = "gone", .headers = {{"Location", storage.Put("o", "new")}}});
  StartDownload(storage.Url("/moved"), path);
  EXPECT_EQ(results.Pop().code, Code::kSuccess);
  EXPECT_EQ(ReadFile(path), "new");

  // The address works, so these fail because of the target: a pipe, a directory, and a path below
  // a regular file. Opening a pipe for writing normally waits for a reader, which would hang the
  // task.
  ASSERT_EQ(mkfifo((downloads / "pipe").c_str(), 0600), 0);
  for (const std::string& unfit : {downloads / "pipe", downloads.path(), path + "/below"}) {
    StartDownload(storage.Url("/moved"), unfit);
    EXPECT_EQ(results.Pop().code, Code::kFileError) << unfit;
  }
}

TEST_F(FileChannelTest, DownloadsShowTheReferrerOnlyWithAnAuthType) {
  Init();
  service->SetAuthInfo("https://app.example", "App/1");
  for (const int32_t type : {0, 1}) {
    service->SetAuthType(type);
    // The object is empty and the folders a/b do not exist at first, so this also covers a
    // download without content and the creation of its folders.
    StartDownload(storage.Put("o", ""), downloads / "a/b/empty");
    EXPECT_EQ(results.Pop().code, Code::kSuccess);
    const HttpRequest request = storage.Requests().back();
    EXPECT_EQ(request.Header("Referer") + request.Header("User-Agent"),
              type ? "https://app.exampleApp/1" : "");
  }
}

TEST_F(FileChannelTest, UninitEndsEveryTaskOnceBeforeItReturns) {
  // Before Init no task is made, and the handle is 0.
  EXPECT_EQ(StartUpload(), 0u);
  Init();
  // Init alone starts no file thread.
  EXPECT_THAT(ThreadNames(), Not(Contains(StartsWith("kiv_file"))));
  // Holds the requests open, and gives the download 4 of 1000 bytes first, so that Uninit meets
  // one transfer that has begun and one that waits for its answer.
  storage.Intercept([](HttpExchange& exchange) {
    if (exchange.request().method == "GET") {
      exchange.SendHead(200, 1000);
      exchange.SendBody("half");
    }
    exchange.Stall();
    return true;
  });
  StartUpload();
  AnswerToken(200, Writer().Maps({storage.IssueToken()}));
  StartDownload(storage.Url("/any"), downloads / "file");
  storage.WaitForRequests("*", 2);
  service->CancelUpload(StartUpload());  // This one still waits for its token.

  service->Uninit();
  // Checks the size without waiting: the results of the upload, the download and the cancelled
  // upload must be there when Uninit returns.
  ASSERT_EQ(results.size(), 3u);
  for (const FCSResult& result : results.Drain()) EXPECT_EQ(result.code, Code::kCancelled);
  EXPECT_EQ(attempts.size(), 3u);
  EXPECT_THAT(ListFiles(downloads.path()), IsEmpty());

  // Answers the token request of the cancelled upload, which is still in the inbox. Neither this
  // nor a new Init may bring the service back to life.
  AnswerToken(200, Writer().Maps({storage.IssueToken()}));
  EXPECT_EQ(StartUpload(), 0u);
  EXPECT_FALSE(service->Init(link, settings));
  base::core::UninitURLSessionManager();
  EXPECT_TRUE(results.empty());
}

}  // namespace
}  // namespace qz_resilix
