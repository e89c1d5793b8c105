/*
 * Checks what the statistics reporter records about a link and sends on. Two tests take the
 * pending link-keep event while the link is up, end the link in some way and read the same event
 * again; the third lets two address families race and reads the report off a local HTTP server.
 * The reporter is shared by the whole process, so the fixture starts it for each test and stops it
 * afterwards.
 */
#include "core_basics/url_session_holder.h"
#include "extension/json/json_util.h"
#include "extension/thread/thread_manager.h"
#include "extension/zip/gzip.h"
#include "net/base/net_util.h"
#include "statistics/events/exception_events.h"
#include "statistics/stat_reporter.h"
#include "tests/core/link/link_test.h"
#include "tests/server/http_server.h"

namespace kiv_test {
namespace {

using kiv_statistics::GetStatReporter;
using kiv_statistics::kLinkKeepEventKey;

class LinkStatisticsTest : public LinkTest {
 protected:
  LinkStatisticsTest() { GetStatReporter().Init(); }
  ~LinkStatisticsTest() override {
    // One test hands the session manager to the reporter, so the reporter stops before the manager
    // goes.
    GetStatReporter().Stop();
    base::core::UninitURLSessionManager();
    net::SetOnlineForTesting(std::nullopt);
  }

  // Logs in, has `end` end the link, and answers what has become of its link-keep event.
  Json::Value LinkKeepEventAfter(const std::function<void(LinkConnection&)>& end) {
    const auto link = core_->LogIn(server_).link;
    // The event is fetched while the link is up, because a finished one can no longer be found
    // under its key; the pointer keeps it readable.
    const auto event = GetStatReporter().GetEvent(kLinkKeepEventKey);
    if (!event) throw std::runtime_error("No link-keep event is pending");
    end(*link);
    // LogIn has already taken the attempt and connect entries, so this waits for the entry that
    // the link's end brings.
    core_->events.Pop();
    return event->ToJson();
  }
};

TEST_F(LinkStatisticsTest, ALostLinkFinishesItsLinkKeepEvent) {
  UseCiphers(KeyScheme::kRsa, Cipher::kAes128);
  // The hex escape ends at the question mark, so two raw bytes go out, and the client gives the
  // link up over them.
  const Json::Value event = LinkKeepEventAfter([](auto& link) { link.SendWire("\x01?"); });
  EXPECT_EQ(GetStatReporter().GetEvent(kLinkKeepEventKey), nullptr);
  EXPECT_EQ(event["trace_id"], "trace");
  // Entry 0 tells of the link's start and entry 1 of its end.
  const Json::Value& closing = event["extension"][1];
  EXPECT_EQ(closing["target"], server_.address());
  EXPECT_EQ(closing["code"], 2);
  EXPECT_EQ(closing["description"], "packet error");
  EXPECT_EQ(closing["operation_type"], 1);
}

TEST_F(LinkStatisticsTest, ALinkIsNotBlamedWhenItsOwnerOrTheNetworkLeft) {
  core_->skip_link_keep = true;
  // A single entry means that only the start was written down and no end was held against the
  // link.
  EXPECT_EQ(LinkKeepEventAfter(&LinkConnection::Close)["extension"].size(), 1u);

  // With the flag off again, only the offline state can account for a missing end entry in the
  // second run.
  core_->skip_link_keep = false;
  const Json::Value event = LinkKeepEventAfter([](auto& link) {
    // This comes before the close, since the client may notice the close at once and must find
    // itself offline by then.
    net::SetOnlineForTesting(false);
    link.Close();
  });
  EXPECT_EQ(event["extension"].size(), 1u);
  EXPECT_EQ(GetStatReporter().GetEvent(kLinkKeepEventKey), nullptr);
}

TEST_F(LinkStatisticsTest, AFinishedRaceIsReported) {
  const auto timer_thread = kbase::ThreadManager::GetGlobalTimerThread();
  HttpServer statistics;
  // The answer names this same server as the endpoint, so the report arrives where the test waits
  // for it.
  statistics.Handle("/dispatcher/req",
                    {.body = R"({"code":200,"data":{"minInterval":1,"maxInterval":1,"endpoint":")" +
                             statistics.Url() + "\"}}"});
  GetStatReporter().SetURLSessionManager(base::core::GetURLSessionManager());
  GetStatReporter().SetRequestDomains(statistics.Url());
  GetStatReporter().SetAppkey("key", 0);

  // The socket's own look-up finds no IPv6 address, so that attempt fails on any machine.
  net::SetHostResolverForTesting([count = std::make_shared<std::atomic<int>>(0)](auto&) {
    // Only the first call answers with three addresses. The counter sits behind a shared pointer,
    // so copies of the lambda go on with one count.
    return ++*count == 1 ? std::vector<std::string>{"0.0.0.0", "::", "::1"}
                         : std::vector<std::string>{"0.0.0.0"};
  });
  // The delay is an hour, so it cannot be what starts the IPv4 attempt; that has to follow the
  // failure of the IPv6 one, which fixes the order in "addrs".
  core_ = StandInCore::Create({.racingDelayMs = 3'600'000});
  core_->Connect("link.test", server_.port());

  Json::Value report;
  ASSERT_TRUE(kbase::ParseJson(Gunzip(statistics.WaitForRequest("/statics/*").body), &report));
  Json::Value race = report["event"]["kiv_sdk_dual_stack_racing"][0];
  EXPECT_GT(race["start_time"].asUInt64(), 0u);
  // Times differ from run to run and are taken out before the exact comparison. Of the three
  // addresses in "dnsResult", "::1" has no entry in "addrs": one address of each family was tried.
  race.removeMember("start_time");
  for (Json::Value& attempt : race["addrs"]) attempt.removeMember("duration");
  EXPECT_EQ(
      kbase::ToCompactJson(race),
      R"({"addrs":[{"code":415,"family":"IPv6","state":1,"target":"::"},)"
      R"({"code":200,"family":"IPv4","state":0,"target":"0.0.0.0"}],)"
      R"("dnsResult":"[\"0.0.0.0\",\"::\",\"::1\"]","firstFamily":"IPv6","host":"link.test:)" +
          std::to_string(server_.port()) +
          R"(","preferredFamily":"IPv6","succeed":true,"successFamily":"IPv4",)"
          R"("user_id":"alice"})");
}

}  // namespace
}  // namespace kiv_test
