/*
 * Checks the JSON that statistics events and a whole report turn into, and when an event expires.
 * Where a whole text is compared, a new, renamed or missing field fails the test. The tests build
 * their own events; the process ID set by SetEnterProcessId is the state that lives outside them.
 */
#include "statistics/stat_event.h"

#include <gtest/gtest.h>

#include "extension/json/json_util.h"
#include "statistics/events/chatroom_enter_event.h"
#include "statistics/events/dual_stack_event.h"
#include "statistics/events/logging_event.h"
#include "statistics/stat_report.h"

namespace kiv_statistics {
namespace {

std::string JsonOf(const StatEvent& event) { return kbase::ToCompactJson(event.ToJson()); }

TEST(StatEventTest, ExtensionsTakeOverTheNetworkFields) {
  StatEvent event;
  EXPECT_EQ(JsonOf(event), R"({"net_connect":true,"net_type":0,"user_id":""})");

  event.start_time = 5;
  event.duration = 6;
  event.v2 = true;
  const auto step = std::make_shared<StatEventExt>();
  event.AddSubEvent(step);
  // Set after AddSubEvent and yet found in the JSON, because the event keeps the pointer rather
  // than a copy.
  step->code = 200;
  step->ip_port = "a:1";
  // The outer net_connect and net_type are gone, since the step carries its own.
  EXPECT_EQ(JsonOf(event),
            R"({"duration":6,"extension":[{"code":200,"dual_stack":false,"duration":0,)"
            R"("ip_port":"a:1","net_connect":true,"net_type":0,"operation_type":"",)"
            R"("succeed":false,"target":""}],"start_time":5,"user_id":"","v2":true})");
}

TEST(StatEventTest, ExpiresByAgeButNotAfterAClockCorrection) {
  StatEvent event;
  // An event without a start time has no age to judge.
  EXPECT_FALSE(event.IsExpired(5000, 100));
  event.start_time = 1000;
  EXPECT_FALSE(event.IsExpired(1100, 100));
  EXPECT_TRUE(event.IsExpired(1101, 100));
  // Here the clock has gone back to before the start; an unsigned 999 - 1000 would look like a
  // huge age.
  EXPECT_FALSE(event.IsExpired(999, 100));

  StatEventDualStack race;
  race.start_time = 1000;
  // An age of 4000 against a limit of 100 would expire a plain event.
  EXPECT_FALSE(race.IsExpired(5000, 100));
}

TEST(StatEventTest, OnlyAManualEnterNamesItsProcess) {
  StatEventChatroomEnter enter;
  enter.user_id = "alice";
  enter.room_id = "7";
  enter.server_addresses = {"a:1", "b:2", "c:3"};
  enter.result = 200;
  EXPECT_EQ(JsonOf(enter),
            R"({"accid":"alice","action":"","currentServerIp":"","device_id":"","failReason":"",)"
            R"("net_connect":true,"net_type":0,"result":200,"roomId":"7","rt":0,)"
            R"("serverIps":"a:1,b:2,c:3","time":0,"user_id":"alice"})");

  SetEnterProcessId("p1");
  EXPECT_EQ(enter.ToJson()["process_id"], "p1");
  enter.auto_login = true;
  EXPECT_FALSE(enter.ToJson().isMember("process_id"));
  // The ID outlives this test, so it is cleared for the ones that follow.
  SetEnterProcessId("");
}

TEST(StatEventTest, AReportGroupsItsEventsByName) {
  const auto upload = std::make_shared<LoggingEvent>();
  // Stamped at creation, in milliseconds. A fixed value replaces it below so that the exact text
  // can be compared.
  EXPECT_NEAR(upload->report_time / 1000, time(nullptr), 60);
  upload->log_size = 9;
  upload->log_url = "u";
  upload->report_time = 3;
  const auto send = [](const char* user) {
    auto event = std::make_shared<StatEvent>("msgSend");
    event->user_id = user;
    return event;
  };
  const StatReportCommon common{.device_id = "d",
                                .app_key = "k",
                                .manufacturer = "m",
                                .model = "x",
                                .os_name = "Linux",
                                .os_version = "6.1"};
  // Within a name the events keep the order in which they were given, b before a, although the log
  // report stood between them.
  EXPECT_EQ(WriteStatReport(BuildStatReport(common, {send("b"), upload, send("a")})),
            R"({"common":{"app_key":"k","bundle_id":"","dev_id":"d","env":"online",)"
            R"("manufactor":"m","model":"x","os_name":"Linux","os_ver":"6.1","platform":"PC",)"
            R"("sdk_ver":"10.10.0.4946"},"event":{"kiv_sdk_log_report":[{"log_size":9,)"
            R"("log_url":"u","net_connect":true,"net_type":0,"report_time":3,"user_id":""}],)"
            R"("msgSend":[{"net_connect":true,"net_type":0,"user_id":"b"},)"
            R"({"net_connect":true,"net_type":0,"user_id":"a"}]}})"
            "\n");
}

}  // namespace
}  // namespace kiv_statistics
