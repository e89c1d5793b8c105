/*
 * Moves files to and from a local object storage and checks the answers, the progress and what is
 * left on disk. Work is started through files(), and callbacks put the outcome into inboxes:
 * `record` writes a line to `answers` for success or failure, while `keep_error` keeps the whole
 * error for NextError(). TearDown() fails a test that leaves something in either, so each outcome
 * has to be taken. Start() initialises the SDK without entering a room, Enter() does both, and
 * changes to `option` come before them.
 */
#include <algorithm>

#include "tests/e2e/v2/storage_fixture.h"
#include "tests/support/process.h"

namespace kiv_test {
namespace {

using testing::Contains;
using testing::EndsWith;
using testing::IsEmpty;
using testing::StartsWith;

class V2Transfers : public V2StorageTest {
 protected:
  // Needs alice, so Start() or Enter() must have run. An empty scene makes the upload ask for a
  // token of kiv_default_im.
  v2::V2KIVUploadFileTask Task(const std::string& path, const char* scene = "") {
    return files().makeUploadFileTask({path, scene});
  }

  // Call it after the transfer was answered. Repeated values are allowed, falling ones are not,
  // and draining leaves the inbox ready for the next transfer.
  void ExpectProgressRoseTo100() {
    const std::vector<uint32_t> seen = percentages.Drain();
    ASSERT_GT(seen.size(), 3u);
    EXPECT_TRUE(std::ranges::is_sorted(seen));
    EXPECT_LT(seen.front(), 50u);
    EXPECT_EQ(seen.back(), 100u);
  }

  // The code of the next error, and one of its details.
  std::string NextError(const char* detail) {
    // Takes one error per call, so a test has to ask in the order in which the failures arrive.
    const v2::V2KIVError error = errors.Pop();
    return std::to_string(error.code) + " " + Detail(error, detail);
  }
};

TEST_F(V2Transfers, ALargeFileGoesUpAndComesDownUnchanged) {
  Enter();
  const std::string content = RandomBytes(12 << 20);
  // Longer than 1024 bytes, which the file system allows.
  std::string deep;
  while (deep.size() < 1100) deep += std::string(100, 'd') + "/";
  // Each round adds 101 characters, and ten rounds give 1010, so the loop stops after the eleventh
  // with a path of 1111.
  files().uploadFile(Task(MakeFile(deep + "up", content)), record, record, progress);
  const std::string url = NextValue();
  // Compared inside EXPECT_TRUE, so that a mismatch does not print 12 MiB of random bytes.
  EXPECT_TRUE(storage.ContentOf(url) == content);
  ExpectProgressRoseTo100();

  // The folder "new" does not exist yet; the download has to create it.
  const std::string path = folder / (deep + "new/down");
  files().downloadFile(url, path, record, record, progress);
  EXPECT_EQ(NextValue(), path);
  EXPECT_TRUE(ReadFile(path) == content);
  ExpectProgressRoseTo100();
  // Just the original and the copy: no temporary file may remain.
  EXPECT_EQ(ListFiles(folder.path()).size(), 2u);
  EXPECT_THAT(Log(), Not(testing::HasSubstr("upload-token")));
}

TEST_F(V2Transfers, GoOverHttpsUnlessToldOtherwise) {
  const CertificateAuthority authority;
  ObjectStorage secure(authority.IssueForLoopback());
  secure.IssueTokensThrough(server);
  // The address says http on purpose, since useHttps has to win over it.
  option.privateServerOption->defaultVltUploadAddress = "http://" + secure.authority();
  option.basicOption.useHttps = true;
  Enter();
  const auto task = Task(MakeFile("up", "secret"));
  files().uploadFile(task, record, keep_error, {});
  // Fails because the data folder's cacert.pem does not know the test's authority yet.
  EXPECT_EQ(NextError("httpCode"), "194006 60");

  // Written while the SDK is running: the next upload must read the file anew, and the failed task
  // can be used again.
  WriteFile(data / "cacert.pem", authority.pem());
  files().uploadFile(task, record, record, {});
  EXPECT_EQ(secure.ContentOf(NextValue()), "secret");
}

TEST_F(V2Transfers, AskForATokenOfTheirScene) {
  Start();
  // The second call with the same name replaces the time of the first, and the empty name adds
  // nothing. The list below therefore shows "brief:60" and no 5.
  files().addCustomStorageScene("brief", 10);
  files().addCustomStorageScene("brief", 60);
  files().addCustomStorageScene("", 5);
  std::string scenes;
  const auto list = files().getStorageSceneList();
  EXPECT_EQ(list.capacity(), list.size()) << "every element of the capacity is made";
  for (const auto& scene : list) {
    scenes += Describe(scene.sceneName) + ":" + Describe(scene.expireTime) + " ";
  }
  EXPECT_EQ(scenes,
            "brief:60 kiv_default_im:0 kiv_default_profile_icon:0 kiv_security:0 "
            "kiv_system_vlt_scene:0 ");

  Enter();
  const auto next_query = [this] {
    // Skips the first four bytes, so that the rest can be compared with the bytes of a plain map.
    return server.Expect(kMiscService, misc_command::kUploadTokens).body.substr(4);
  };
  // The file is empty, which must not hinder its upload. The scene's 60 seconds go into tag 7,
  // which the default scene with its 0 leaves out below.
  files().uploadFile(Task(MakeFile("up", ""), "brief"), record, record, {});
  EXPECT_THAT(NextValue(), EndsWith("&survivalTime=60"));
  EXPECT_EQ(next_query(), Writer().Map({{7, "60"}, {8, "brief"}}).bytes());
  files().uploadFile(Task(folder / "up"), record, record, {});
  NextValue();
  EXPECT_EQ(next_query(), Writer().Map({{8, "kiv_default_im"}}).bytes());
}

TEST_F(V2Transfers, NeedAnEnteredRoomAndSoundArguments) {
  Start();
  files().uploadFile(Task("x"), record, record, {});
  files().cancelUploadFile(Task("x"), record, record);
  files().downloadFile("", "", record, record, {});
  files().downloadFile("url", "", record, record, {});
  files().downloadFile("url", "path", record, record, {});
  files().cancelDownloadFile("", record, record);
  // Without a room, empty download arguments are still reported as such, because they are checked
  // before the storage is looked for.
  EXPECT_THAT(answers.Take(6),
              testing::ElementsAre("190002 storage", "190002 storage", "191004 !url.empty()",
                                   "191004 !savePath.empty()", "190002 storage", "190002 storage"));

  Enter();
  const std::string path = MakeFile("up", "x");
  // The second row from the top of the file cases is wrong twice, in its path and its scene, and
  // the path is reported: the file is checked first. A folder counts as a missing file.
  const struct {
    v2::V2KIVUploadFileTask task;
    const char* detail;
    const char* expected;
  } cases[] = {
      {{"", {path, ""}}, "taskId", "191004 empty()"},
      {Task(""), "attachment->path", "191004 empty()"},
      {Task(folder / "missing", "unknown"), "attachment->path", "194001 not exist"},
      {Task(folder.path()), "attachment->path", "194001 not exist"},
      {Task(path, "unknown"), "sceneName", "191004 unknown"},
  };
  for (const auto& [task, detail, expected] : cases) {
    files().uploadFile(task, record, keep_error, {});
    EXPECT_EQ(NextError(detail), expected);
  }
  files().cancelDownloadFile("idle", record, keep_error);
  EXPECT_EQ(NextError("taskId"), "191006 idle");
  // None of the refused uploads got as far as asking for a token.
  EXPECT_EQ(server.Count(kMiscService, misc_command::kUploadTokens), 0u);
}

TEST_F(V2Transfers, ReportWhatTheServersRefuse) {
  Enter();
  files().downloadFile(storage.Url("/bucket/none"), folder / "down", record, keep_error, progress);
  EXPECT_EQ(NextError("httpCode"), "194007 404");
  // A failed download leaves neither a file nor a progress report behind.
  EXPECT_THAT(ListFiles(folder.path()), IsEmpty());
  EXPECT_TRUE(percentages.empty());

  server.Refuse(kMiscService, misc_command::kUploadTokens, 403);
  files().uploadFile(Task(MakeFile("up", "x")), record, keep_error, {});
  EXPECT_EQ(NextError("message"), "194006 no upload token, code 403");
}

TEST_F(V2Transfers, HoldTheirIdUntilTheyAreCancelled) {
  Enter();
  StallTransfers();
  const auto task = Task(MakeFile("up", RandomBytes(1 << 20)));
  const std::string url = storage.Put("object", "whole");
  const auto start_both = [&] {
    files().uploadFile(task, record, keep_error, {});
    files().downloadFile(url, folder / "down", record, keep_error, {});
  };
  start_both();
  // Waits until both transfers have reached the storage, so their ids are certainly taken when the
  // second pair starts.
  stalled.Take(2);
  start_both();
  // An upload is known by its task id and a download by its URL; the save path plays no part.
  EXPECT_EQ(NextError("taskId"), "191007 " + Describe(task.taskId));
  EXPECT_EQ(NextError("taskId"), "191007 " + url);

  files().cancelUploadFile(task, record, record);
  files().cancelDownloadFile(url, record, record);
  // The cancelling calls get their own "ok", apart from the errors with which the two transfers
  // end below.
  EXPECT_THAT(answers.Take(2), testing::Each("ok"));
  for (const char* description : {"operation cancelled", "file download failed"}) {
    const v2::V2KIVError error = errors.Pop();
    EXPECT_EQ(error.code, 191002u);
    EXPECT_EQ(error.desc, description);
  }
  // The storage had already given a part of the download, and that part must be removed.
  EXPECT_EQ(ListFiles(folder.path()), std::vector{folder / "up"});

  // With the storage working again, the same task and URL run to their end, which shows that
  // cancelling has freed their ids.
  storage.Intercept({});
  start_both();
  EXPECT_THAT(answers.Take(2), testing::Each(StartsWith("ok ")));
}

TEST_F(V2Transfers, EndOnceWhenTheRoomIsLeftAndWorkAgainAfterTheNextEntry) {
  Enter();
  StallTransfers();
  const std::string path = MakeFile("up", "x");
  for (int i = 0; i < 4; ++i) files().uploadFile(Task(path), record, record, {});
  files().downloadFile(storage.Url("/any"), folder / "down", record, record, {});
  // The four uploads need their tokens first, so the server may start ignoring such requests only
  // after all five transfers have stalled.
  stalled.Take(5);
  // Clears the earlier token requests, so that the Expect() below waits for the one of the last
  // upload.
  server.ForgetRequests();
  server.Ignore(kMiscService, misc_command::kUploadTokens);
  files().uploadFile(Task(path), record, record, {});
  server.Expect(kMiscService, misc_command::kUploadTokens);

  const auto start = std::chrono::steady_clock::now();
  alice->client->exit();
  // Six transfers were open: five stalled at the storage and one still without its token.
  EXPECT_THAT(answers.Take(6), testing::Each("191002"));
  files().uploadFile(Task(path), record, record, {});
  EXPECT_EQ(answers.Pop(), "190002 storage");

  storage.Intercept({});
  // Replaces the Ignore() above, so that tokens are given out again.
  storage.IssueTokensThrough(server);
  Enter();
  // Waiting five seconds for each of them would have taken thirty.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(15));
  files().uploadFile(Task(path), record, record, {});
  EXPECT_EQ(storage.ContentOf(NextValue()), "x");
}

TEST_F(V2Transfers, OutlastARelogin) {
  Enter();
  storage.Hold("*");
  files().uploadFile(Task(MakeFile("up", "x")), record, record, {});
  storage.WaitForRequest();
  server.CloseAll();
  // The upload is held at the storage meanwhile, so it is sure to span the whole relogin.
  alice->EventsUntil("entered");
  storage.Release("*");
  EXPECT_EQ(storage.ContentOf(NextValue()), "x");
}

TEST_F(V2Transfers, AreAnsweredBeforeTheirInstanceIsDestroyed) {
  Enter();
  StallTransfers();
  files().uploadFile(Task(MakeFile("up", "x")), record, record, {});
  stalled.Pop();
  sdk.destroyAll();
  // Nothing waits here, so the answer must be in before destroyAll() returns.
  EXPECT_THAT(answers.Drain(), testing::ElementsAre("191002"));
  // The threads may end a little later. testing::Value() only evaluates the matcher, so it can be
  // polled without failing the test.
  EXPECT_TRUE(
      WaitUntil([] { return !testing::Value(ThreadNames(), Contains(StartsWith("kiv_file"))); }));
}

TEST_F(V2Transfers, SurviveAProgressCallbackThatThrowsOrCancels) {
  Enter();
  const auto task = Task(MakeFile("up", RandomBytes(4 << 20)));
  // The exception must stay within the callback's call: the upload still succeeds.
  files().uploadFile(task, record, record, [](uint32_t) { throw std::runtime_error("mine"); });
  NextValue();
  // Cancels from within the upload's own report. The empty callbacks keep repeated cancelling out
  // of `answers`, where just the upload's end is expected.
  files().uploadFile(task, record, record,
                     [&](uint32_t) { files().cancelUploadFile(task, {}, {}); });
  EXPECT_EQ(answers.Pop(), "191002");
}

TEST_F(V2Transfers, OnlyAShortAddressIsLookedUp) {
  Start();
  // These come back unchanged although there is no connection. The mark must be a parameter of its
  // own with that full name, the first of several decides, and 0, 2 or no value ask for no lookup.
  for (const std::string url : {"http://h/o", "http://h/_im_url=1?", "h?_im_url=2", "h?_im_url",
                                "h?_im_url=0&_im_url=1", "h?x_im_url=1"}) {
    files().shortUrlToLong(url, record, record);
    EXPECT_EQ(NextValue(), url);
  }
  files().shortUrlToLong("", record, record);
  EXPECT_EQ(answers.Pop(), "191004 !url.empty()");
  files().shortUrlToLong("h?_im_url=1", record, record);
  EXPECT_EQ(answers.Pop(), "190002 disconnected");

  Enter();
  server.Answer(kMiscService, misc_command::kExpandShortUrl, kSuccess, Writer().Map({{1, "long"}}));
  // The name matches in either case, and an address without a question mark is read as parameters.
  // In "-1&_im_url=0" the first value counts again.
  for (const std::string url :
       {"h?_IM_URL=1", "_im_url=3x", "h?a&&_im_url=-1&_im_url=0", "h?_im_url=2=5"}) {
    files().shortUrlToLong(url, record, record);
    EXPECT_EQ(NextValue(), "long") << url;
    // The server is given the address exactly as the caller wrote it.
    EXPECT_EQ(server.Expect(kMiscService, misc_command::kExpandShortUrl).tags(), (Tags{{0, url}}));
  }
}

}  // namespace
}  // namespace kiv_test
