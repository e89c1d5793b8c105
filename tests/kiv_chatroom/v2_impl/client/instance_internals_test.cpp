// What the public interface cannot provoke or observe.
#include <json/value.h>

#include "core/runtime/core_registry.h"
#include "core_basics/ntp_clock.h"
#include "extension/deployment.h"
#include "kiv_chatroom/v2_impl/context/api_trace.h"
#include "kiv_chatroom/v2_impl/context/context.h"
#include "kiv_chatroom/v2_impl/protocol/requests.h"
#include "net/base/net_util.h"
#include "statistics/events/chatroom_enter_event.h"
#include "statistics/stat_reporter.h"
#include "tests/e2e/v2/fixture.h"
#include "tests/server/statistics_service.h"

namespace kiv_test {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

class V2InternalsTest : public V2Test {};

// Fails in marshal, while the request is being packed, so the error has to come from the sending
// side and not from the server.
struct UnpackableRequest : v2::GetServerTimeRequest {
  void marshal(kbase::Pack&) const override { throw std::length_error("too big"); }
};

TEST_F(V2InternalsTest, ARequestThatCannotBeSentFailsOnce) {
  Inbox<v2::V2KIVError> errors;
  Instance alice;
  alice.Enter(Params());
  // A second context on the core that alice started. It has not entered a room itself, which is
  // why the status check finds it disconnected.
  const auto context = std::make_shared<v2::V2KIVChatroomContext>(
      0, base::core::GetKivCore(base::core::CoreLine::kInstance, 0), option);
  const auto send = [&](bool check_status) {
    context->sendWaitablePacket<v2::GetServerTimeResponse>(
        UnpackableRequest(), [](const auto&) { ADD_FAILURE(); },
        [&](const v2::V2KIVError& error) { errors.Push(error); }, check_status);
    return errors.Pop();
  };

  // With the status check off, the failed packing is what gets reported; with it on, the status
  // error comes instead.
  EXPECT_EQ(send(false).code, 192005u);
  const v2::V2KIVError not_entered = send(true);
  EXPECT_EQ(not_entered.code, 190002u);
  EXPECT_EQ(Detail(not_entered, "chatroomStatus"), "disconnected");
  sdk.destroyAll();
  // Comes after the teardown, so that a second error for a request left waiting would be in the
  // inbox by now.
  EXPECT_TRUE(errors.empty());
}

TEST_F(V2InternalsTest, MakesNoConnectWhileTheMachineIsOffline) {
  Instance alice;
  alice.Enter(Params());
  // Must come before CloseAll: the relogin follows the lost connection and could otherwise reach
  // the server.
  net::SetOnlineForTesting(false);
  server.CloseAll();
  EXPECT_EQ(alice.EventsUntil("1"), "0 1");
  EXPECT_EQ(alice.EventsUntil("1"), "0 1");
  EXPECT_THAT(Log(), HasSubstr("network not alive, skip current relogin"));
  // The one connection is that of the first Enter; two rounds of events went by without another.
  EXPECT_EQ(server.connection_count(), 1u);

  net::SetOnlineForTesting(true);
  alice.EventsUntil("success");
  // Takes back the override, which would otherwise outlast this test.
  net::SetOnlineForTesting(std::nullopt);
}

TEST_F(V2InternalsTest, ReportsEachAttemptToEnter) {
  // Leaves the enter requests to the test, which can then look up the event while an attempt is
  // under way, and refuse or accept it. The two links let a second attempt follow the refusal
  // without a new call.
  server.Ignore(kV2RoomService, room_command::kEnter);
  auto params = Params();
  params.linkProvider = ProvideLinks({server.address(), server.address()});
  Instance alice;
  const auto report_of_attempt = [&](uint16_t code, const char* last_event) {
    const Request enter = ExpectEnter();
    const auto event = kiv_statistics::GetStatReporter().GetEvent("chatroom_enter_0");
    code == kSuccess ? server.HandleAsUsual(enter) : enter.Reply(code);
    alice.EventsUntil(last_event);
    // The getter waits for the change of status, which finishes the event.
    alice.client->getChatroomInfo();
    // An event that was not found gives a null value, which fails the checks instead of crashing.
    return event ? event->ToJson() : Json::Value();
  };
  const auto steps = [](const Json::Value& report) {
    std::vector<std::string> list;
    for (const Json::Value& step : report["extension"]) {
      list.push_back(step["operation_type"].asString() + " " + step["code"].asString());
    }
    return list;
  };

  alice.StartEnter(params);
  const Json::Value refused = report_of_attempt(500, "0:500");
  EXPECT_EQ(refused["result"].asInt(), 500);
  EXPECT_EQ(refused["action"], "manual_login");
  EXPECT_EQ(refused["accid"], "alice");
  EXPECT_EQ(refused["serverIps"], server.address() + "," + server.address());
  EXPECT_THAT(steps(refused), ElementsAre("conf_init 0", "TCP 200", "Protocol 500"));

  const Json::Value entered = report_of_attempt(kSuccess, "success");
  EXPECT_EQ(entered["result"].asInt(), 200);
  EXPECT_TRUE(entered["process_id"].isString());
  // Both attempts belong to one call to enter and share its process id; the relogin after the lost
  // connection has none.
  EXPECT_EQ(entered["process_id"], refused["process_id"]);

  server.CloseAll();
  const Json::Value relogin = report_of_attempt(kSuccess, "success");
  EXPECT_EQ(relogin["action"], "auto_login");
  EXPECT_FALSE(relogin.isMember("process_id"));
}

TEST_F(V2InternalsTest, ReportsReceivedMessagesWhateverTheirSendersTimes) {
  StatisticsService statistics;
  kbase::DeploymentSettings settings;
  settings.statistics_domains = statistics.Url();
  // Set before the instance exists, so that the address of the fake service is in place when it
  // starts.
  kbase::SetDeploymentSettingsForTesting(settings);
  Instance alice;
  alice.Enter(Params());
  ASSERT_TRUE(WaitUntil([] { return NTPClock::GetInstance().GetTimestamp(true) != 0; }));
  const auto report_of = [&](const char* id, const char* times) {
    server.PushMessage(kRoomNumber,
                       PushedText(id, "", {{message_tag::kTime, "1000"}, {39, times}}));
    return statistics.WaitForEvent(
        "msgReceive", [&](const Json::Value& event) { return event["clientId"] == id; });
  };

  const Json::Value timed = report_of("a", R"({"statistics":{"apiCallingTime":5,"sendTime":6}})");
  const std::pair<const char*, const char*> kExpected[] = {
      {"v2", "true"},   {"fromAccid", "bob"},   {"toAccid", "alice"}, {"type", "4"},
      {"roomId", "42"}, {"serverTime", "1000"}, {"sendTime", "6"}};
  for (const auto& [name, value] : kExpected) EXPECT_EQ(timed[name].asString(), value) << name;
  // Here statistics is a text and not an object: the message is still reported, but without a
  // sendTime.
  EXPECT_FALSE(report_of("b", R"({"statistics":"soon"})").isMember("sendTime"));
}

TEST_F(V2InternalsTest, TracesACallButReportsItOnlyWhenSwitchedOn) {
  const Instance starts_the_reporter;
  v2::ApiTrace trace = v2::openApiTrace("v2::V2KIVChatroomQueueServiceImpl::queueDrop");
  const auto event = trace->event();
  trace->SetErrorCode(191004);
  // The trace ends on another thread than it began on; the event, held here, must be complete all
  // the same.
  std::thread([&] { trace.reset(); }).join();

  const Json::Value report = event->ToJson();
  // The namespace and the Impl ending are cut from the class name.
  EXPECT_EQ(report["class_name"], "V2KIVChatroomQueueService");
  EXPECT_EQ(report["api_name"], "queueDrop");
  EXPECT_EQ(report["error_code"], 191004);
  EXPECT_EQ(report["state"], 1);
  EXPECT_EQ(report["action"], 1);

  // The finished event goes by the switch at the moment it is asked: the same object turns ready
  // once tracing is on. The last line switches the global setting off again for later tests.
  EXPECT_FALSE(event->IsReady());
  kiv_statistics::SetApiTraceEnabled(true);
  EXPECT_TRUE(event->IsReady());
  kiv_statistics::SetApiTraceEnabled(false);
}

}  // namespace
}  // namespace kiv_test
