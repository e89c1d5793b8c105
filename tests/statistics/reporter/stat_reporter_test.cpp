/*
 * Tests the statistics reporter from the adding of events to the HTTP requests that they end in,
 * and the policy, domain and queue classes on their own. The Reporter fixture points a
 * StatReporter at a StatisticsService, which keeps the requests and gives the replies that a test
 * sets up. Setting the app key starts the policy request, and reports wait for the policy, so
 * events added ahead of the key land in predictable batches.
 */
#include "statistics/stat_reporter.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>

#include "core_basics/ntp_clock.h"
#include "core_basics/url_session_holder.h"
#include "extension/deployment.h"
#include "extension/json/json_util.h"
#include "extension/thread/thread_manager.h"
#include "statistics/event_queues.h"
#include "statistics/stat_policy.h"
#include "tests/server/statistics_service.h"
#include "tests/support/log_capture.h"

namespace kiv_statistics {
namespace {

using kiv_test::StatisticsService;
using testing::ElementsAre;

// The space and the ampersand must be escaped in a query, and the word "secret" is what the log is
// searched for.
constexpr char kAppKey[] = "secret key&more";
constexpr const char* kPolicyPath = StatisticsService::kPolicyPath;
constexpr const char* kReportPath = StatisticsService::kReportPath;

std::shared_ptr<StatEvent> Event(const std::string& name,
                                 int32_t priority = StatEvent::kNormalPriority) {
  auto event = std::make_shared<StatEvent>(name);
  event->priority = priority;
  return event;
}

std::shared_ptr<StatEvent> Keyed(const std::string& name, const std::string& key) {
  auto event = Event(name);
  event->key = key;
  return event;
}

// How many events of each name the request carries.
std::map<std::string, size_t> Counts(const kiv_test::HttpRequest& request) {
  const Json::Value events = StatisticsService::ReadReport(request)["event"];
  std::map<std::string, size_t> counts;
  for (const std::string& name : events.getMemberNames()) counts[name] = events[name].size();
  return counts;
}

class Reporter : public testing::Test {
 protected:
  using CountMap = std::map<std::string, size_t>;

  Reporter() {
    reporter.Init();
    reporter.SetURLSessionManager(base::core::GetURLSessionManager());
    reporter.SetRequestDomains(service.Url());
  }
  ~Reporter() override {
    // The reporter was given the session manager, so it has to stop before that goes away.
    reporter.Stop();
    base::core::UninitURLSessionManager();
  }

  void Add(int count, const std::string& name, int32_t priority = StatEvent::kNormalPriority) {
    while (count-- > 0) reporter.AddEvent(Event(name, priority), /*finish_now=*/true);
  }

  // Declared first and so destroyed last, after the service and the reporter.
  kiv_test::LogCapture log;
  StatisticsService service;
  StatReporter reporter;
};

TEST_F(Reporter, AsksTheNextDomainAndPostsInBatchesByPriority) {
  kiv_test::HttpServer broken;
  broken.Handle("*", {.status = 500, .body = std::string("No such key: ") + kAppKey});
  // The empty domain between the commas is to be passed over, and the trailing slash must not
  // double the one that starts the path.
  reporter.SetRequestDomains(broken.Url() + ",," + service.Url("/"));
  Add(60, "low", StatEvent::kLowPriority);
  Add(60, "normal");
  Add(30, "high", 9);
  reporter.SetAppkey(kAppKey, 0);

  const auto posts = service.WaitForRequests(kReportPath, 2);
  // A batch takes 100 events, the highest priority first: 30 + 60 leave room for 10 of the 60 low
  // ones, and 50 remain.
  EXPECT_EQ(Counts(posts[0]), (CountMap{{"high", 30}, {"normal", 60}, {"low", 10}}));
  EXPECT_EQ(Counts(posts[1]), (CountMap{{"low", 50}}));
  EXPECT_EQ(posts[0].Header("Content-Encoding") + posts[0].Header("sdktype"), "gzipIM");
  const Json::Value common = StatisticsService::ReadReport(posts[0])["common"];
  EXPECT_EQ(common["app_key"], kAppKey);

  EXPECT_EQ(broken.Requests().size(), 1u);
  EXPECT_EQ(service.WaitForRequest(kPolicyPath).target,
            "/dispatcher/req?deviceId=" + common["dev_id"].asString() +
                "&sdktype=IM&sdkVer=10.10.0.4946&platform=0&appkey=secret%20key%26more");
  EXPECT_TRUE(log.Has("[statistics] report json to"));
  EXPECT_FALSE(log.Has("secret"));
}

TEST_F(Reporter, APendingEventIsFilledInAndReportedWhenFinished) {
  reporter.SetUserId("alice");
  reporter.AddEvent(Keyed("replaced", "k"), false);
  reporter.AddEvent(Keyed("enter", "k"), false);
  reporter.AddEvent(Keyed("removed", "r"), false);
  reporter.RemoveEvent("r");
  // The event is already removed, so this passes what GetEvent gives for an unknown key. Neither
  // it nor the event below, which was never added, may be reported.
  reporter.FinishEvent(reporter.GetEvent("r"));
  reporter.FinishEvent(Event("never stamped"));
  reporter.AddEventExtension("k", std::make_shared<StatEventExt>());
  reporter.GetEvent("k")->start_tick -= 5000;
  reporter.FinishEvent(reporter.GetEvent("k"));
  EXPECT_EQ(reporter.GetEvent("k"), nullptr);
  reporter.SetAppkey(kAppKey, 0);

  const Json::Value event = service.WaitForEvent("enter");
  EXPECT_EQ(event["user_id"], "alice");
  EXPECT_GE(event["duration"].asUInt64(), 5000u);
  // A new StatEventExt has net_type 0, so the 1 shows that the reporter filled it in.
  EXPECT_EQ(event["extension"][0]["net_type"], 1);
  EXPECT_EQ(Counts(service.WaitForRequest(kReportPath)), (CountMap{{"enter", 1}}));
}

TEST_F(Reporter, ACrowdedPendingMapLosesItsStaleEvents) {
  const auto stale = Keyed("e", "stale");
  stale->start_time = NTPClock::GetInstance().GetTimestamp() - 86'401'000;
  reporter.AddEvent(stale, false);
  // Adds 999 events, which makes 1000 with the stale one. That is not yet crowded; the next add,
  // the 1001st, removes the stale event but keeps the fresh ones.
  for (int i = 1; i < 1000; ++i) reporter.AddEvent(Keyed("e", std::to_string(i)), false);
  EXPECT_EQ(reporter.GetEvent("stale"), stale);
  reporter.AddEvent(Keyed("e", "last"), false);
  EXPECT_EQ(reporter.GetEvent("stale"), nullptr);
  EXPECT_NE(reporter.GetEvent("1"), nullptr);
}

TEST_F(Reporter, ALongQueueIsDrainedAtTheFastPace) {
  reporter.SpeedUpForTesting(10);
  service.SetPolicy(R"("minInterval": 1, "maxInterval": 3600, "maxSize": 2)");
  reporter.SetAppkey(kAppKey, 0);
  ASSERT_TRUE(log.WaitFor("get policy successfully"));
  // Twice maxSize, so two posts are due. They must follow at minInterval, since waiting out the
  // maxInterval of 3600 would take far longer.
  Add(4, "burst");
  for (const auto& post : service.WaitForRequests(kReportPath, 2)) {
    EXPECT_EQ(Counts(post), (CountMap{{"burst", 2}}));
  }
}

TEST_F(Reporter, EventsWaitForAPolicyEvenWhenTheirQueueIsLong) {
  reporter.SpeedUpForTesting(20);
  Add(200, "early");
  // Tasks run in the order in which they are due, so this one comes after the first fast tick.
  kbase::ThreadManager::GetGlobalTimerTaskRunner()->PostDelayedTask(
      [&] { reporter.SetAppkey(kAppKey, 0); }, base::TimeDelta::FromMilliseconds(150));
  // All 200 events must still be there when the key arrives, and the two full batches of 100 show
  // that.
  for (const auto& post : service.WaitForRequests(kReportPath, 2)) {
    EXPECT_EQ(Counts(post), (CountMap{{"early", 100}}));
  }
}

TEST_F(Reporter, AStalledPostIsResentWithOnlyItsOwnEvents) {
  reporter.SpeedUpForTesting(10);
  std::atomic<bool> stalled = false;
  kiv_test::Inbox<CountMap> taken;
  service.Script(kReportPath, [&](kiv_test::HttpExchange& exchange) {
    exchange.ReadBody();
    const CountMap counts = Counts(exchange.request());
    // Only the first post with the slow event hangs. It returns before the Push, so taken holds
    // just the posts that were answered.
    if (counts.contains("slow") && !stalled.exchange(true)) return exchange.Stall();
    exchange.Respond({.status = counts.contains("refused") ? 500 : 200});
    taken.Push(counts);
  });
  for (const char* name : {"slow", "refused"}) {
    const auto event = Event(name);
    // Separate report keys put the two events in separate posts, so one can stall without the
    // other.
    event->report_key = name;
    reporter.AddEvent(event, true);
  }
  reporter.SetAppkey(kAppKey, 0);

  // The refused post got an answer, though a 500, and is not sent again; the slow one got none and
  // is.
  EXPECT_THAT(taken.Take(2), ElementsAre(CountMap{{"refused", 1}}, CountMap{{"slow", 1}}));
  Add(1, "next");
  EXPECT_EQ(taken.Pop(), (CountMap{{"next", 1}}));
}

TEST_F(Reporter, EveryKindOfBadPolicyCostsOneAttemptUntilTheDomainsRunOut) {
  // In turn: no JSON, no object, a code of the wrong type, an error code, no data, and a field of
  // the wrong type.
  const std::string bad_replies[] = {
      "not json",
      R"([200])",
      R"({"code": "200", "data": {}})",
      R"({"code": 414, "msg": {}})",
      R"({"code": 200})",
      R"({"code": 200, "data": {"maxSize": "many"}})",
  };
  std::string domains;
  for (size_t i = 0; i < std::size(bad_replies); ++i) {
    const std::string folder = "/" + std::to_string(i);
    service.Handle(folder + kPolicyPath, {.body = bad_replies[i]});
    domains += service.Url(folder) + ",";
  }
  kbase::DeploymentSettings settings;
  settings.statistics_domains = domains;
  kbase::SetDeploymentSettingsForTesting(settings);
  // An empty list makes the reporter fall back on the domains from the deployment settings.
  reporter.SetRequestDomains("");

  reporter.SetAppkey(kAppKey, 0);
  ASSERT_TRUE(log.WaitFor("current request index: 6, max request index is: 5."));
  EXPECT_EQ(service.Requests().size(), 6u);
  reporter.SetAppkey(kAppKey, 0);  // The key was forgotten, so it counts as new.
  // The seventh request goes to folder 0 again, so the search starts over from the first domain.
  EXPECT_EQ(service.WaitForRequests("*", 7)[6].path, std::string("/0") + kPolicyPath);
}

TEST_F(Reporter, OnlyANewKeyOrARestartAsksForThePolicyAndMayStartTheLogUpload) {
  struct Uploader : ILoggingUploader {
    void Start(const std::string& app_key) override { starts.Push(app_key); }
    kiv_test::Inbox<std::string> starts;
  };
  const auto uploader = std::make_shared<Uploader>();
  reporter.SetLoggingUploader(uploader);
  service.SetPolicy(R"("logfetch": true)");
  reporter.SetAppkey(kAppKey, 0);
  EXPECT_EQ(uploader->starts.Pop(), kAppKey);
  reporter.SetAppkey(kAppKey, 0);

  reporter.AddEvent(Keyed("e", "k"), false);
  reporter.Stop();
  reporter.AddEvent(Keyed("e", "k"), false);
  reporter.Init();
  reporter.SetEnable(false);
  reporter.AddEvent(Keyed("e", "k"), false);
  reporter.SetAppkey("while disabled", 0);
  // Covers three adds at once: before the stop, while stopped and while disabled. None may leave a
  // pending event.
  EXPECT_EQ(reporter.GetEvent("k"), nullptr);

  reporter.SetEnable(true);
  reporter.SetAppkey(kAppKey, 0);
  EXPECT_EQ(uploader->starts.Pop(), kAppKey);
  EXPECT_EQ(service.Requests(kPolicyPath).size(), 2u);
}

TEST(StatPolicy, KeepsWhatAReplyOmitsOrSpoils) {
  StatPolicy policy;
  const auto update = [&](const char* text) {
    Json::Value data;
    return kbase::ParseJson(text, &data) && policy.Update(data);
  };
  // The 0 and the -1 are passed over without failing the reply, so the defaults, 30 and 2, remain.
  EXPECT_TRUE(update(R"({"endpoint": "e", "maxSize": 5, "maxInterval": 0, "minInterval": -1})"));
  // One field of the wrong type rejects the whole reply, so maxSize stays 5 rather than 6.
  EXPECT_FALSE(update(R"({"maxSize": 6, "logfetch": "yes"})"));
  EXPECT_FALSE(update(R"({"endpoint": 1})"));
  EXPECT_TRUE(update("{}"));
  EXPECT_EQ(std::tie(policy.endpoint, policy.max_size, policy.max_interval, policy.min_interval),
            std::tuple("e", 5u, 30u, 2u));
}

TEST(StatPolicy, ABareHostIsAskedOverHttpsAndReusedWhenItIsTheOnlyOne) {
  RequestDomains domains;
  domains.Assign({"host"});
  EXPECT_EQ(domains.Advance(), "https://host/");
  EXPECT_EQ(domains.Advance(), "https://host/");
}

TEST(StatPolicy, TheKeyInAReportedPolicyUrlIsMaskedThoughItIsNoLongerInUse) {
  // Only the key "new" is passed in; "old" is found by its place after appkey= and masked up to
  // the closing quote.
  EXPECT_EQ(MaskAppKeys(R"({"app_key":"new","target":"/req?a=0&appkey=old","b":1})", "new"),
            R"({"app_key":"***","target":"/req?a=0&appkey=***","b":1})");
}

TEST(EventQueues, AreBoundedAndDropWhatCannotBeReported) {
  EventQueues queues;
  EventList events;
  // One more than the queue holds, so the oldest event, events[0], falls out.
  for (uint64_t i = 1; i <= 1001; ++i) {
    events.push_back(Event("e", StatEvent::kLowPriority));
    events.back()->start_time = i;
    queues.Push(events.back());
  }
  EXPECT_FALSE(queues.Requeue({events[0]}));

  EXPECT_THAT(queues.CollectEvents(1, "key", 1001, 5000).at("key"), ElementsAre(events[1]));
  // The event with start_time 999 has an age of 1001 - 999 = 2, which is still within the limit;
  // the older ones are dropped on the way.
  EXPECT_THAT(queues.CollectEvents(1, "key", 1001, 2).at("key"), ElementsAre(events[998]));
  // Without a key the two events left cannot be reported, so both are dropped although the batch
  // limit is 1.
  EXPECT_TRUE(queues.CollectEvents(1, "", 1001, 2).empty());
  EXPECT_TRUE(queues.empty());
}

}  // namespace
}  // namespace kiv_statistics
