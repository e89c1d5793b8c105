#include "core_basics/ntp_clock.h"
#include "extension/deployment.h"
#include "tests/c_app/c_app_test.h"
#include "tests/server/statistics_service.h"

namespace kiv_test {
namespace {

using RoomStatistics = CAppTest;

void ExpectMembers(const Json::Value& event, const std::string& members) {
  const Json::Value expected = ParseJson(members);
  for (const std::string& key : expected.getMemberNames()) {
    EXPECT_EQ(event[key].asString(), expected[key].asString()) << key;
  }
}

TEST_F(RoomStatistics, ReportLoginsAndMessages) {
  StatisticsService statistics;
  kbase::DeploymentSettings settings;
  settings.statistics_domains = statistics.Url();
  kbase::SetDeploymentSettingsForTesting(settings);
  const uint64_t now = NTPClock::GetInstance().GetTimestamp();
  NTPClock::GetInstance().Update(now, /*rtt=*/1);

  const DeadPort dead;
  StartEnter(kRoom,
             R"({"address": [")" + dead.link_address() + R"(", ")" + server.address() + "\"]}");
  enters.Take(5);
  const auto with_result = [](int result) {
    return [result](const Json::Value& event) { return event["result"] == result; };
  };
  const Json::Value failed = statistics.WaitForEvent("chatroomLogin", with_result(415));
  ExpectMembers(failed, R"({"accid": "alice", "roomId": 7001, "failReason": "connection error"})");
  EXPECT_EQ(failed["serverIps"], dead.link_address() + "," + server.address());
  EXPECT_EQ(failed["currentServerIp"], dead.link_address());
  const Json::Value login = statistics.WaitForEvent("chatroomLogin", with_result(200));
  EXPECT_EQ(login["currentServerIp"], server.address());
  EXPECT_EQ(login["failReason"], "");

  kiv_chatroom_send_msg(kRoom, R"({"client_msg_id": "out"})");
  const Tags sent = server.Expect(kRoomService, room_command::kSendMessage).tags();
  const Json::Value times = ParseJson(sent.at(39))["statistics"];
  const Json::Value send = statistics.WaitForEvent("msgSend");
  ExpectMembers(send, times.toStyledString());
  ExpectMembers(send, R"({"clientId": "out", "fromAccid": "alice", "type": 4, "roomId": 7001,
                          "result": 200})");
  EXPECT_GE(send["apiCallingTime"].asUInt64(), now);
  EXPECT_EQ(send["msgTime"].asUInt64(), ParseJson(acks.Pop().text)["time"].asUInt64());

  server.PushMessage(kRoom, {{1, "in"},
                             {20, "1000"},
                             {21, "bob"},
                             {22, "7001"},
                             {39, R"({"statistics": {"apiCallingTime": 5, "sendTime": 6}})"}});
  server.PushMessage(kRoom,
                     {{1, "untimed"}, {21, "bob"}, {39, R"({"statistics": {"sendTime": 6}})"}});
  const Json::Value receive = statistics.WaitForEvent("msgReceive");
  ExpectMembers(receive, R"({"clientId": "in", "fromAccid": "bob", "toAccid": "alice", "type": 4,
      "roomId": 7001, "serverTime": 1000, "apiCallingTime": 5, "sendTime": 6, "result": 200})");
  EXPECT_EQ(receive["rt"].asUInt64(), receive["callbackTime"].asUInt64() - 1000);
  const auto untimed = [](const Json::Value& event) { return event["clientId"] == "untimed"; };
  EXPECT_FALSE(statistics.WaitForEvent("msgReceive", untimed).isMember("sendTime"));
  kbase::SetDeploymentSettingsForTesting({});
}

}  // namespace
}  // namespace kiv_test
