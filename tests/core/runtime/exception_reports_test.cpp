/*
 * Brings about failures in a running core and checks the exception events that reach a local
 * statistics service. Each test causes one kind of trouble, waits for an event with the matching
 * action number, and compares only the members it cares about. Reports travel through the
 * process-wide reporter, so they arrive some time after the failure and have to be waited for.
 */
#include "core_basics/url_session_holder.h"
#include "extension/json/json_util.h"
#include "net/http/url_session_manager.h"
#include "resilix/resilix_types.h"
#include "statistics/events/exception_events.h"
#include "statistics/stat_reporter.h"
#include "tests/core/runtime/test_core.h"
#include "tests/server/statistics_service.h"

namespace base::core {
namespace {

using kiv_statistics::GetStatReporter;

// The order of the members matters: the options need the service's address and the core needs the
// options. They are destroyed in reverse, so the core goes before the service it reports to.
class ExceptionReports : public CoreTest {
 protected:
  ExceptionReports() {
    GetStatReporter().SpeedUpForTesting(10);
    core->SetTraceId("trace");
    core->SetAppToken("key", /*clean=*/false);
  }

  // Events with other actions are passed over. Here 0 is a failed connect, 1 a failed transfer, 2
  // a timed-out request, 5 a high availability record and 7 a link's life.
  Json::Value WaitForException(int action) {
    return statistics.WaitForEvent(
        "exceptions", [&](const Json::Value& event) { return event["action"] == action; });
  }

  // Every member of `expected`, at any depth, is in `actual`.
  static void ExpectIncludes(const Json::Value& actual, const Json::Value& expected) {
    // Plain values must be equal, while objects and arrays are walked by what `expected` holds.
    // Extra members or further array elements in `actual` go unnoticed, and an empty object or
    // array in `expected` checks nothing.
    if (!expected.isObject() && !expected.isArray()) {
      EXPECT_EQ(actual, expected);
      return;
    }
    for (auto member = expected.begin(); member != expected.end(); ++member) {
      SCOPED_TRACE(member.key());
      ExpectIncludes(expected.isArray() ? actual[member.index()] : actual[member.name()], *member);
    }
  }
  static void ExpectEvent(const Json::Value& event, const std::string& members) {
    Json::Value expected;
    // A failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_TRUE(kbase::ParseJson(members, &expected));
    ExpectIncludes(event, expected);
  }

  kiv_test::StatisticsService statistics;
  const CoreStartOptions options{.statistics_domains = statistics.Url()};
  TestCore core{1, CoreLine::kRoom, {}, options};
};

TEST_F(ExceptionReports, ATimedOutRequestIsReportedWithHowLongItWaited) {
  core.LogIn(server);
  core.Ask(kSend, /*timeout_ms=*/50);

  const Json::Value event = WaitForException(2);
  ExpectEvent(event, R"({"trace_id": "trace", "state": 1, "exception_service": 6, "extension": [
      {"target": "13-6", "code": 408, "operation_type": 1, "context": "2", "foreground": true}]})");
  // The lower bound lies 2 ms below the timeout of 50, so a wait measured slightly short still
  // passes. The upper one catches values that are no duration, such as a time of day.
  EXPECT_THAT(event["duration"].asUInt64(), testing::AllOf(testing::Ge(48u), testing::Lt(60'000u)));
}

TEST_F(ExceptionReports, AFailedConnectIsReportedWithItsAttempts) {
  // The test counts on nothing listening on port 1.
  core.Connect(/*port=*/1);
  ExpectEvent(WaitForException(0), R"({"trace_id": "trace", "exception_service": 6, "extension": [
      {"target": "0.0.0.0:1", "code": 3, "operation_type": 0, "ip_port": "0.0.0.0:1",
       "description": "Failed to connect"}]})");
}

TEST_F(ExceptionReports, ALinkIsReportedFromItsStartToItsEnd) {
  // The server's side closes the link, so the core sees a loss it did not ask for.
  core.LogIn(server)->Close();
  const Json::Value event = WaitForException(7);
  ExpectEvent(event, R"({"trace_id": "trace", "extension": [
      {"description": "connected", "operation_type": 0}, {"operation_type": 1}]})");
  // The address is known only at run time, so it is checked apart from the literal.
  EXPECT_EQ(event["extension"][0]["target"], server.address());
}

TEST_F(ExceptionReports, AFailedTransferIsReportedUnderItsService) {
  ASSERT_TRUE(log.WaitFor("get policy successfully"));
  const auto request = std::make_shared<net::CurlHttpRequest>(statistics.Url("/missing"), nullptr);
  request->SetPostFields("body");
  // The user data tells the reporter which service the request belongs to, and comes back as
  // "exception_service" 7.
  request->SetUserData(kiv_statistics::EMExceptionService::kABTest);
  GetURLSessionManager()->PostRequest(request);

  const Json::Value event = WaitForException(1);
  ExpectEvent(event, R"({"trace_id": "trace", "exception_service": 7,
                         "extension": [{"code": 404, "operation_type": 1}]})");
  EXPECT_EQ(event["extension"][0]["target"], statistics.Url("/missing"));
}

TEST_F(ExceptionReports, AHighAvailabilityRecordBecomesAnEvent) {
  // The values are, in order, trace, process, action 5, duration 40, state 2, service 9 and the
  // attempts. The first attempt comes out with the general sentence as its context, the second
  // with its own.
  kiv_statistics::ReportResilixException(
      {"t", "p", 5, 40, 2, 9, {{1, "a", 500, "why", ""}, {2, "b", 501, "", "own"}}});
  ExpectEvent(WaitForException(5), R"({"trace_id": "t", "process_id": "p", "duration": 40,
      "state": 2, "exception_service": 9, "extension": [
      {"operation_type": 1, "target": "a", "code": 500, "description": "why",
       "context": "Exception raise from high availability SDK"}, {"context": "own"}]})");
}

TEST_F(ExceptionReports, CleaningOneOfTwoCoresLeavesTheOtherReporting) {
  ASSERT_TRUE(log.WaitFor("get policy successfully"));
  {
    // The reporter's timer moves to this core's worker thread.
    TestCore instance(1, CoreLine::kInstance, WithMiscThread(), options);
    // The event is added while both cores live but awaited after one has gone, so it must not be
    // lost with that core.
    GetStatReporter().AddEvent(std::make_shared<kiv_statistics::StatEvent>("before"), true);
  }
  statistics.WaitForEvent("before");
  // This one needs a reporter that still works with the first core alone.
  GetStatReporter().AddEvent(std::make_shared<kiv_statistics::StatEvent>("after"), true);
  statistics.WaitForEvent("after");

  // Only now, with the last core cleaned, does the reporter turn events away.
  core->Clean();
  EXPECT_FALSE(GetStatReporter().IsAccepting());
}

}  // namespace
}  // namespace base::core
