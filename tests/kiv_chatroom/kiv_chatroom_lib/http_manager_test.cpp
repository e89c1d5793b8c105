#include "kiv_chatroom/kiv_chatroom_lib/http/http_manager.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "core_basics/url_session_holder.h"
#include "net/http/curl_network_session.h"
#include "resilix/object_address.h"
#include "tests/server/crypto.h"
#include "tests/server/object_storage.h"
#include "tests/support/log_capture.h"
#include "tests/support/on_release.h"

namespace kiv_chatroom {
namespace {

using namespace kiv_test;
using testing::ElementsAre;

class BlockUploads : public testing::Test {
 protected:
  BlockUploads() {
    manager->Init();
    WriteFile(path, content);
    const Tags token = storage.IssueToken();
    ticket = {token.at(token_tag::kBucket), token.at(token_tag::kObject),
              token.at(token_tag::kToken), 0, token.at(token_tag::kUrl)};
  }
  ~BlockUploads() override {
    manager->Cleanup();
    base::core::UninitURLSessionManager();
  }

  UploadData Record() {
    UploadData data;
    data.id = "id";
    data.file_path = path;
    data.url = BlockUploadUrl(storage.Url(), ticket);
    data.headers = UploadHeaders(ticket, "");
    data.completed_callback = [this](const auto& result) { results.Push(result); };
    return data;
  }
  UploadData ResumingRecord(const std::string& context) {
    UploadData data = Record();
    data.resume = true;
    data.context = context;
    data.context_url = UploadContextUrl(storage.Url(), ticket, context);
    return data;
  }
  UploadCompletedCallbackParam Upload(const UploadData& data) {
    manager->UploadResourceRange(data);
    return results.Pop();
  }

  // The requests since the last call: each one's query after the version, and its length.
  std::vector<std::string> NewRequests() {
    std::vector<std::string> lines;
    for (const auto all = storage.Requests(); seen_ < all.size(); ++seen_) {
      const std::string& target = all[seen_].target;
      lines.push_back(all[seen_].method + " " + target.substr(target.find('&') + 1) + " " +
                      all[seen_].Header("Content-Length"));
    }
    return lines;
  }

  // Each test has a manager of its own, which starts at the first gear.
  const std::shared_ptr<base::AtExitManager> singletons_ = kbase::GetSharedAtExitManager();
  const LogCapture log;
  const TempDir folder;
  const std::string path = folder / "Picture.PNG";
  const std::string content = RandomBytes(300000);
  Inbox<UploadCompletedCallbackParam> results;
  ObjectStorage storage;
  qz_resilix::UploadTicket ticket;
  const std::shared_ptr<HttpManager> manager = HttpManager::GetInstance();

 private:
  size_t seen_ = 0;
};

TEST_F(BlockUploads, GrowFromBlockToBlockAndTheNextUploadStartsAtTheGearReached) {
  Inbox<UploadProgressCallbackParam> progress;
  Inbox<UploadTransferInfoCallbackParam> replies;
  UploadData data = Record();
  data.progress_callback = [&](const auto& report) { progress.Push(report); };
  data.transfer_info_callback = [&](const auto& info) { replies.Push(info); };
  const auto result = Upload(data);

  EXPECT_THAT(NewRequests(),
              ElementsAre("POST offset=0&complete=false 32768",
                          "POST context=context-1&offset=32768&complete=false 65536",
                          "POST context=context-1&offset=98304&complete=false 131072",
                          "POST context=context-1&offset=229376&complete=true 70624"));
  EXPECT_TRUE(result.success && !result.cancelled);
  EXPECT_EQ(result.data.final_offset, content.size());
  EXPECT_EQ(result.data.md5, HexDigest("MD5", content));
  EXPECT_TRUE(storage.ContentOf(ticket.url) == content);
  EXPECT_EQ(progress.Drain().back().uploaded, 300000);
  EXPECT_EQ(replies.Drain().back().download_size, std::ssize(result.body));
  EXPECT_EQ(Record().block_size, 256u * 1024);
}

TEST_F(BlockUploads, EndWithTheBlockThatEndsTheFile) {
  UploadData data = Record();
  data.auto_gear = false;
  WriteFile(path, content.substr(0, 65536));
  EXPECT_TRUE(Upload(data).success);
  EXPECT_THAT(NewRequests(),
              ElementsAre("POST offset=0&complete=false 32768",
                          "POST context=context-1&offset=32768&complete=true 32768"));
  WriteFile(path, "");
  EXPECT_TRUE(Upload(data).success);
  EXPECT_THAT(NewRequests(), ElementsAre("POST offset=0&complete=true 0"));
  EXPECT_TRUE(log.Has("read file block empty(0- 0)"));
  EXPECT_EQ(manager->current_gear(), 1);
}

TEST_F(BlockUploads, TakeTheirTypeFromTheRecordOrTheExtension) {
  WriteFile(path, "x");
  const char* const cases[][3] = {{"", "", "image/png"},
                                  {"", ".DOCX", "application/msword"},
                                  {"", "zip", "application/octet-stream"},
                                  {"text/plain", ".pdf", "text/plain"}};
  for (const auto& [content_type, extension, expected] : cases) {
    UploadData data = Record();
    data.content_type = content_type;
    data.file_ext = extension;
    Upload(data);
    EXPECT_EQ(storage.Requests().back().Header("Content-Type"), expected);
  }
}

TEST_F(BlockUploads, StartAtAGearThatSuitsTheFileAndTheLink) {
  const auto gear_for = [this](int64_t size, bool from_zero = false) {
    UploadData data = Record();
    data.file_size = size;
    data.InitGear(from_zero);
    return data.begin_gear;
  };
  EXPECT_EQ(gear_for(1 << 30), 1);
  UploadData data = Record();
  data.SetGear(8);
  WriteFile(path, std::string(8 << 20, 'x'));
  ASSERT_TRUE(Upload(data).success);
  const std::pair<int64_t, int> cases[] = {{0, 4},       {524287, 4},  {524288, 5}, {1048576, 6},
                                           {2097152, 7}, {4194303, 8}, {4194304, 9}};
  for (const auto& [size, gear] : cases) EXPECT_EQ(gear_for(size), gear) << size;
  EXPECT_EQ(gear_for(1 << 30, true), 0);
}

TEST_F(BlockUploads, ResumeAfterACutFromTheServersOffset) {
  storage.Intercept([](HttpExchange& exchange) {
    if (exchange.request().Query("offset") != "98304") return false;
    exchange.ReadBodyPiece();
    exchange.Reset();
    return true;
  });
  const auto cut = Upload(Record());
  EXPECT_FALSE(cut.success || cut.cancelled);
  EXPECT_EQ(cut.data.final_offset, 98304u);
  EXPECT_EQ(manager->current_gear(), 2);

  storage.Intercept({});
  NewRequests();
  EXPECT_TRUE(Upload(ResumingRecord(cut.data.context)).success);
  EXPECT_THAT(NewRequests(),
              ElementsAre("GET context=context-1&version=1.0 ",
                          "POST context=context-1&offset=98304&complete=false 65536",
                          "POST context=context-1&offset=163840&complete=false 131072",
                          "POST context=context-1&offset=294912&complete=true 5088"));
  EXPECT_TRUE(storage.ContentOf(ticket.url) == content);
}

TEST_F(BlockUploads, StartAfreshWhenTheOffsetCannotBeTrusted) {
  for (const HttpResponse& reply : {HttpResponse{.status = 500, .body = R"({"offset": 5})"},
                                    {.body = R"({"offset": 300001})"},
                                    {.body = R"({"offset": -1})"},
                                    {.body = R"({"offset": "5"})"},
                                    {.body = "<html>"}}) {
    storage.Intercept([reply](HttpExchange& exchange) {
      return exchange.request().method == "GET" && exchange.Respond(reply);
    });
    EXPECT_TRUE(Upload(ResumingRecord("stale")).success) << reply.body;
    EXPECT_THAT(NewRequests().at(1), testing::StartsWith("POST offset=0&")) << reply.body;
  }
}

TEST_F(BlockUploads, ResumeBeyondFourGibibytes) {
  ASSERT_EQ(truncate(path.c_str(), 5000000010), 0);
  storage.Handle("*", {.body = R"({"offset": 5000000000})"});
  UploadData data = ResumingRecord("a&b");
  data.md5 = "known";
  EXPECT_EQ(Upload(data).data.final_offset, 5000000010u);
  EXPECT_EQ(NewRequests().at(1), "POST context=a%26b&offset=5000000000&complete=true 10");
}

TEST_F(BlockUploads, FailAtTheFirstBadReply) {
  const std::pair<HttpResponse, const char*> cases[] = {
      {{.status = 500, .body = "{}"}, "OnCacheUploadBlockCompleted] error\r"},
      {{.body = "stored"}, "Json parse error! content(200):stored"},
      {{.body = R"({"errMsg":"full"})"}, R"(error info:(200){"errMsg":"full"})"},
  };
  for (const auto& [reply, line] : cases) {
    storage.Handle("*", reply);
    const auto result = Upload(Record());
    EXPECT_FALSE(result.success);
    EXPECT_EQ(result.http_code, reply.status);
    EXPECT_EQ(NewRequests().size(), 1u);
    EXPECT_TRUE(log.Has(line)) << line;
    EXPECT_EQ(manager->current_gear(), 0);
  }

  storage.Hold("*");
  UploadData data = Record();
  data.custom_config = R"({"timeout": 50, "low_limit": 1, "low_time": 600})";
  EXPECT_EQ(Upload(data).http_code, net::kTransferTimedOut);
}

TEST_F(BlockUploads, FailWhenTheFileCannotBeReadWhole) {
  storage.Intercept([this](HttpExchange&) { return truncate(path.c_str(), 40000) != 0; });
  EXPECT_FALSE(Upload(Record()).success);
  EXPECT_THAT(NewRequests(), ElementsAre("POST offset=0&complete=false 32768"));

  for (const std::string& unreadable : {folder / "missing", folder.path()}) {
    UploadData data = Record();
    data.file_path = unreadable;
    EXPECT_FALSE(Upload(data).success);
    EXPECT_TRUE(log.Has("invalid file handle, file_path:" + unreadable + "\r"));
  }
  EXPECT_TRUE(NewRequests().empty());
}

TEST_F(BlockUploads, SendNothingMoreAfterCleanup) {
  storage.Hold("*");
  manager->UploadResourceRange(Record());
  storage.WaitForRequest();
  manager->Cleanup();
  manager->UploadResourceRange(Record());
  storage.Release("*");
  const auto result = results.Pop();
  EXPECT_TRUE(result.cancelled);
  EXPECT_EQ(result.data.final_offset, 32768u);
  EXPECT_EQ(NewRequests().size(), 1u);
}

TEST_F(BlockUploads, ReportNothingOnceTheirManagerIsGone) {
  auto own = std::make_shared<HttpManager>();
  own->Init();
  Inbox<std::string> reports;
  Inbox<bool> ended;
  UploadData data = Record();
  data.progress_callback = [&](const auto&) { reports.Push("progress"); };
  data.speed_callback = [&](const auto&) { reports.Push("speed"); };
  data.transfer_info_callback = [&](const auto&) { reports.Push("transfer information"); };
  data.completed_callback = [&, gone = OnRelease([&] { ended.Push(true); })](const auto&) {
    reports.Push("completion");
  };
  storage.Hold("*");
  own->UploadResourceRange(data);
  data = {};
  storage.WaitForRequest();

  const std::weak_ptr<HttpManager> weak = own;
  own->Cleanup();
  own.reset();
  ASSERT_TRUE(WaitUntil([&] { return weak.expired(); }));
  reports.Drain();
  storage.Release("*");
  ended.Pop();
  EXPECT_THAT(reports.Drain(), testing::IsEmpty());
}

}  // namespace
}  // namespace kiv_chatroom
