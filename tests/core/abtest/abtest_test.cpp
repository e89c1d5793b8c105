/*
 * Checks how the A/B test client pulls experiments from an HTTP server, keeps them in memory and
 * stores them in a database for the next start. Pull serves a reply and waits for the update,
 * while IdleAfterRestart asks a second client that gets no reply, and so shows what was stored.
 * Most tests compare the two views after a good, failed or empty pull. The process-wide client and
 * the high availability layer are reset around each test, because they outlive it.
 */
#include "core/abtest/abtest.h"

#include <gtest/gtest.h>

#include "core/runtime/core_registry.h"
#include "core/runtime/shared_facilities.h"
#include "core_basics/global_config.h"
#include "db/sqlite_db.h"
#include "extension/deployment.h"
#include "extension/file/app_data.h"
#include "extension/json/json_util.h"
#include "resilix/resilix_environment.h"
#include "tests/server/http_server.h"
#include "tests/support/app_data_folder.h"
#include "tests/support/log_capture.h"

namespace base::core {
namespace {

constexpr char kAppKey[] = "secret-app-key";
constexpr char kPath[] = "/v1/api/abt/client/getExperimentInfo";

std::string ReplyWith(const std::string& experiments) {
  return R"({"code": 200, "msg": "OK", "data": {"abtInfo": {"experiments": [)" + experiments +
         "]}}}";
}

// The variate key occurs twice on purpose: the first value has to win over "repeated".
std::string Experiment(const std::string& value) {
  return R"({"experimentKey": "quic", "schemeKey": "flow", "variates": [
      {"key": "idle", "type": "string", "value": ")" +
         value + R"("}, {"key": "idle", "value": "repeated"}]})";
}

// Answers "none" for a missing variate, so that tests can compare plain strings.
std::string Idle(const ABTest& client) {
  const auto variate = client.GetVariate("quic", "flow", "idle");
  return variate ? variate->value.asString() : "none";
}

class ABTests : public testing::Test {
 protected:
  // The members exist before this body runs, so the server already has its address when the
  // settings take it.
  ABTests() {
    kbase::DeploymentSettings settings;
    settings.abtest_url = server.Url();
    kbase::SetDeploymentSettingsForTesting(settings);
    qz_resilix::ResilixEnvironment::ResetForTesting();
    // The process's client keeps what an earlier test's core pulled.
    GetABTest().ResetForTesting();
  }
  ~ABTests() override { qz_resilix::ResilixEnvironment::ResetForTesting(); }

  // Returns once the reply has been handled.
  void Pull(ABTest& client, const std::string& reply) {
    server.Handle(kPath, {.body = reply});
    // The callback has to be in place before Init starts the pull, or the update could be missed
    // and Pop would wait for nothing.
    client.SetUpdateCallback([this] { updates.Push(true); });
    ASSERT_TRUE(client.Init(kAppKey, "", /*clean_mode=*/false));
    updates.Pop();
  }

  // What a new process finds when it cannot reach the service.
  static std::string IdleAfterRestart(bool clean_mode = false) {
    ABTest client;
    // Swallows the request, so what Idle finds afterwards can come from the stored rows alone.
    client.SetHttpRequestCallback([](auto&&...) {});
    EXPECT_TRUE(client.Init(kAppKey, "", clean_mode));
    return Idle(client);
  }

  kiv_test::Inbox<bool> updates;
  kiv_test::AppDataFolder data;
  SharedFacilities facilities;
  kiv_test::LogCapture log;
  kiv_test::HttpServer server;
};

TEST_F(ABTests, PulledVariatesSurviveARestartUntilTheCacheIsCleaned) {
  GlobalConfig::GetInstance()->customClientType = 7;
  ABTest client;
  // The apostrophe has to survive the way into the database and back. The second experiment has
  // the same keys, and the first one must win there too.
  Pull(client, ReplyWith(Experiment("it's") + "," + Experiment("repeated")));
  EXPECT_EQ(Idle(client), "it's");
  // The two keys are matched as joined text: "quicf" and "low" give "quicflow", just as "quic" and
  // "flow" do.
  EXPECT_EQ(client.GetVariate("quicf", "low", "idle")->type, "string");
  EXPECT_FALSE(client.GetVariate("quic", "flow", "other"));

  const kiv_test::HttpRequest request = server.WaitForRequest();
  Json::Value body;
  ASSERT_TRUE(kbase::ParseJson(request.body, &body));
  EXPECT_EQ(request.Header("Content-Type"), "application/json");
  EXPECT_EQ(body["clientInfo"]["appKey"], kAppKey);
  EXPECT_EQ(body["clientInfo"]["projectKey"], "im_sdk_abtest_all");
  EXPECT_EQ(body["clientInfo"]["clientSubType"], "7");
  EXPECT_FALSE(log.Has(kAppKey));

  client.CloseDB();
  EXPECT_EQ(IdleAfterRestart(), "it's");
  // Comes last because the clean mode empties the cache that the line before reads.
  EXPECT_EQ(IdleAfterRestart(/*clean_mode=*/true), "none");
}

TEST_F(ABTests, AFailedPullChangesNothing) {
  ABTest client;
  Pull(client, ReplyWith(Experiment("good")));
  // Pairs a response with the log line that shows it was handled. The last two get past the parser
  // but carry a code that is text and variates that are no list, and the line with the content is
  // what marks them.
  const std::pair<kiv_test::HttpResponse, std::string> failures[] = {
      {{500, ReplyWith("")}, "curl/http code: 500"},
      {{200, "[1]"}, "OnPullABTest parse json failed"},
      {{200, R"({"code": 414})"}, "OnPullABTest failed, code: 414"},
      {{200, R"({"code": "200"})"}, R"(A/B test result, content: {"code": "200"})"},
      {{200, ReplyWith(R"({"variates": 5})")}, R"(A/B test result, content: {"code": 200)"},
  };
  for (const auto& [response, line] : failures) {
    server.Handle(kPath, response);
    // Calls Init without Pull, since here the log line and not the update tells when the reply is
    // done.
    client.Init(kAppKey, "", /*clean_mode=*/false);
    ASSERT_TRUE(log.WaitFor(line)) << line;
    EXPECT_EQ(Idle(client), "good");
    EXPECT_EQ(IdleAfterRestart(), "good");
  }
}

TEST_F(ABTests, AReplyWithoutExperimentsEndsThem) {
  ABTest client;
  Pull(client, ReplyWith(Experiment("good")));
  // A code of 200 without data is a valid answer that there are no experiments, so it clears both
  // the memory and the stored rows.
  Pull(client, R"({"code": 200})");
  EXPECT_EQ(Idle(client), "none");
  EXPECT_EQ(IdleAfterRestart(), "none");
}

TEST_F(ABTests, AFailedSaveKeepsTheStoredRows) {
  ABTest client;
  Pull(client, ReplyWith(Experiment("good")));
  // A second connection to the client's database adds a trigger that aborts inserts into abtest.
  // The file stays readable, so the save fails while the old rows can still be checked.
  db::SQLiteDB database;
  ASSERT_TRUE(database.Open((kbase::GetAppDataPath() + "gray.db").c_str(), ""));
  ASSERT_EQ(database.Execute("CREATE TRIGGER full BEFORE INSERT ON abtest "
                             "BEGIN SELECT RAISE(ABORT, 'full'); END"),
            db::kSQLiteOk);

  Pull(client, ReplyWith(Experiment("lost")));
  EXPECT_TRUE(log.Has("[ABTest] SaveABTest failed"));
  EXPECT_FALSE(log.Has("[ABTest] SaveOption failed"));
  // The client's memory keeps the old value too, so it agrees with what a restart would load.
  EXPECT_EQ(Idle(client), "good");
  EXPECT_EQ(IdleAfterRestart(), "good");
}

TEST_F(ABTests, NothingIsPulledWithoutAnAppKeyOrACache) {
  ABTest client;
  client.SetHttpRequestCallback([](auto&&...) { ADD_FAILURE(); });
  // Without an app key Init succeeds but sends nothing. Without a folder for the cache, as below,
  // it fails.
  EXPECT_TRUE(client.Init("", "", /*clean_mode=*/false));
  kbase::SetAppDataFolderName("missing");
  EXPECT_FALSE(client.Init(kAppKey, "", /*clean_mode=*/false));
}

TEST_F(ABTests, ACoresNewAppKeyPullsThroughTheHighAvailabilityLayer) {
  // This address goes before the one in the deployment settings, as the reply is served under /own
  // alone.
  GlobalConfig::GetInstance()->abtestAddress = server.Url("/own");
  server.Handle("/own", {.body = ReplyWith(Experiment("good"))});
  const auto core = CreateKivCore(CoreLine::kInstance, 0, "test core", {});
  core->SetAppToken("before the layer starts", /*clean=*/false);

  qz_resilix::ResilixEnvironment::StartResilixEnvironment({}, {});
  core->SetAppToken(kAppKey, /*clean=*/false);
  // The same key again must not start another pull, which the count of requests at the end
  // confirms.
  core->SetAppToken(kAppKey, /*clean=*/false);
  ASSERT_TRUE(kiv_test::WaitUntil([] { return Idle(GetABTest()) == "good"; }));

  // What the check refuses is not read either, though it would pass for an empty assignment.
  server.Handle("/own", {.body = R"({"code": 200})"});
  core->SetAppToken("another", /*clean=*/false);
  ASSERT_TRUE(log.WaitFor("OnPullABTest failed, http code: -1"));
  EXPECT_EQ(Idle(GetABTest()), "good");
  // One request for kAppKey and one for "another". The token set before the layer started sent
  // none.
  EXPECT_EQ(server.Requests().size(), 2u);
  EXPECT_FALSE(log.Has(kAppKey));
}

TEST_F(ABTests, TheCheckSaysWhatIsWrongWithAResponse) {
  // An empty fault means that the response is accepted, as an empty body with status 200 is. A
  // code given as text is read as 0.
  const std::tuple<int, std::string, std::string> cases[] = {
      {200, "", ""},
      {200, ReplyWith(""), ""},
      {404, ReplyWith(""), "http code: 404"},
      {200, "[]", "invalid json body"},
      {200, R"({"code": "200"})", "json code: 0"},
      {200, R"({"code": 200, "msg": "ok"})", "json msg: ok"},
      {200, R"({"code": 200, "data": []})", "missing data field"},
      {200, R"({"code": 200, "data": {}})", "missing abtInfo field"},
  };
  for (const auto& [status, body, fault] : cases) {
    // Starts as true so that the check has to clear it, for accepted and refused responses alike.
    bool retry = true;
    EXPECT_EQ(ABTest::CheckPullResponse({status, body}, retry), fault.empty()) << body;
    EXPECT_FALSE(retry);
    EXPECT_TRUE(fault.empty() || log.Has("[ABTest] check_callback failed, " + fault)) << fault;
  }
}

}  // namespace
}  // namespace base::core
