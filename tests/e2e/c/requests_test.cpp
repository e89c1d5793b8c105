#include "tests/c_app/c_app_test.h"

extern "C" {
void UpdateLocationFromC(int64_t room_id, kiv_chatroom_done_cb cb, const void* user_data);
void UpdateTagsFromC(int64_t room_id, kiv_chatroom_done_cb cb, const void* user_data);
}

namespace kiv_test {
namespace {

using namespace room_command;

// One export, from its call to its callback.
struct Exchange {
  uint8_t command;
  std::function<void(const char* argument)> call;
  const char* argument;
  std::string request;  // The body that the server must see.
  std::string reply = {};
  std::string result = {};         // The callback's JSON after that reply,
  std::string failed_result = {};  // and after a server error.
  std::vector<std::string> bad_arguments = {};
  int64_t count = 0;
};

const Tags kMember = {{1, "7001"},  {2, "bob"}, {3, "2"},     {4, "9"},     {5, "Bob"},
                      {6, "b.png"}, {7, "x"},   {8, "1"},     {9, "0"},     {10, "1700000000000"},
                      {11, "none"}, {12, "3"},  {13, "4"},    {14, "5"},    {15, "6"},
                      {16, "7"},    {17, "60"}, {113, "[1]"}, {114, "expr"}};
const std::string kMemberJson = R"({"room_id": 7001, "account_id": "bob", "type": 2, "level": 9,
    "nick": "Bob", "avatar": "b.png", "ext": "x", "online_state": 1, "guest_flag": 0,
    "enter_timetag": 1700000000000, "is_blacklist": 3, "is_muted": 4, "valid": 5,
    "update_timetag": 6, "temp_mute": 7, "temp_mute_rest_duration": 60, "tags": "[1]",
    "notify_tags": "expr"})";
const std::string kTwoMembers = Writer().Maps({kMember, {{2, "eve"}}});
const std::string kTwoMembersJson = "[" + kMemberJson + R"(, {"account_id": "eve"}])";
const std::string kTwoMessages = Writer().Maps({{{1, "m1"}, {20, "5"}}, {{1, "m2"}}});
const std::string kTwoMessagesJson =
    R"([{"client_msg_id": "m1", "time": 5}, {"client_msg_id": "m2"}])";
const std::string kTooDeep = std::string(5000, '[') + std::string(5000, ']');

std::string Result(const std::string& json) { return json.empty() ? "" : Styled(json); }

class Requests : public CAppTest {
 protected:
  std::vector<Exchange> Exchanges();
};

std::vector<Exchange> Requests::Exchanges() {
  const void* const to = &results;
  return {
      {kRoomInfo, [=](auto) { kiv_chatroom_get_info_async(kRoom, nullptr, OnResult, to); }, "", "",
       Writer().Map({{1, "7001"},
                     {3, "n"},
                     {4, "a"},
                     {5, "u"},
                     {9, "1"},
                     {12, "e"},
                     {16, "2"},
                     {100, "bob"},
                     {101, "3"},
                     {102, "4"}}),
       R"({"id": 7001, "name": "n", "announcement": "a", "broadcast_url": "u", "valid_flag": 1,
           "ext": "e", "queuelevel": 2, "creator_id": "bob", "online_count": 3, "mute_all": 4})",
       "null"},
      {kUpdateRoomInfo,
       [=](auto info) {
         kiv_chatroom_update_room_info_async(kRoom, info, true, "note",
                                             R"({"anti_spam_business_id": "biz"})", OnDone, to);
       },
       R"({"id": 1, "name": "n", "announcement": "a", "broadcast_url": "u", "ext": "e",
           "queuelevel": 1, "online_count": 5})",
       Writer()
           .Map({{1, "1"}, {3, "n"}, {4, "a"}, {5, "u"}, {12, "e"}, {16, "1"}})
           .U8(1)
           .Text("note")
           .Map({{1, "biz"}}),
       "",
       "",
       "",
       {"", "[]", R"({"id": -1})", R"({"name": {}})"}},
      {kUpdateRoomInfo,
       [=](auto options) {
         kiv_chatroom_update_room_info_async(kRoom, "{}", false, nullptr, options, OnDone, to);
       },
       nullptr,
       Writer().Map({}).U8(0).Text("").Map({}),
       "",
       "",
       "",
       {"{", "[]"}},
      {kHistory,
       [=](auto query) {
         kiv_chatroom_get_msg_history_online_async(kRoom, query, nullptr, OnResult, to);
       },
       R"({"start": 1700000000000, "limit": 10, "reverse": true, "msgtypes": [1, -1]})",
       Writer().U64(1700000000000).U32(10).U8(1).Varint(2).U64(1).U64(~0ull),
       kTwoMessages,
       kTwoMessagesJson,
       "null",
       {R"({"start": 0})", R"({"start": -1, "limit": 1})",
        R"({"start": 0, "limit": 1, "msgtypes": ["a"]})"}},
      {kHistory,
       [=](auto query) {
         kiv_chatroom_get_msg_history_online_async(kRoom, query, nullptr, OnResult, to);
       },
       R"({"start": 0, "limit": 3, "msgtypes": 1})", Writer().U64(0).U32(3).U8(0),
       Writer().Maps({}), "null", "null"},
      {kHistoryByTags,
       [=](auto query) {
         kiv_chatroom_get_msg_history_by_tags_online_async(kRoom, query, nullptr, OnResult, to);
       },
       R"({"tags": "[\"t\"]", "start": 1, "end": 2, "limit": 3, "msgtypes": [0, 100]})",
       Writer().Map({{1, R"(["t"])"}, {2, "[0,100]"}, {3, "1"}, {4, "2"}, {5, "3"}, {6, "0"}}),
       kTwoMessages,
       kTwoMessagesJson,
       "null",
       {R"({"tags": "t", "start": 1, "limit": 3})",
        R"({"tags": ["t"], "start": 1, "end": 2, "limit": 3})"}},
      {kMembers,
       [=](auto query) {
         kiv_chatroom_get_members_online_async(kRoom, query, nullptr, OnResult, to);
       },
       R"({"type": 1, "offset": 5000000000, "limit": 20})",
       Writer().U8(1).U64(5000000000).U32(20),
       kTwoMembers,
       kTwoMembersJson,
       "null",
       {"", "7", kTooDeep, R"({"type": 1, "offset": 0})",
        R"({"type": "1", "offset": 0, "limit": 1})"}},
      {kMembersByTag,
       [=](auto query) {
         kiv_chatroom_get_members_by_tag_online_async(kRoom, query, nullptr, OnResult, to);
       },
       R"({"tag": "red", "offset": 4, "limit": 20})",
       Writer().Map({{1, "red"}, {2, "4"}, {3, "20"}}),
       kTwoMembers,
       kTwoMembersJson,
       "null",
       {R"({"offset": 4, "limit": 20})"}},
      {kMembersByIds,
       [=](auto ids) {
         kiv_chatroom_get_members_by_ids_online_async(kRoom, ids, nullptr, OnResult, to);
       },
       R"(["bob", 12])",
       Writer().Texts({"bob", "12"}),
       kTwoMembers,
       kTwoMembersJson,
       "null",
       {"[]", R"({"a": "b"})", R"(["bob", {}])", kTooDeep}},
      {kCountByTag,
       [=](auto tag) {
         kiv_chatroom_query_members_count_by_tag_async(kRoom, tag, nullptr, OnCount, to);
       },
       "red",
       Writer().Text("red"),
       Writer().U32(4000000000),
       "",
       "",
       {},
       4000000000},
      {kSetMemberAttribute,
       [=](auto change) {
         kiv_chatroom_set_member_attribute_async(kRoom, change, nullptr, OnResult, to);
       },
       R"({"account_id": "bob", "attribute": -2, "opt": true, "notify_ext": "note"})",
       Writer().Text("bob").U32(0xFFFFFFFE).U8(1).U32(0).Text("note"),
       Writer().Map(kMember),
       kMemberJson,
       "null",
       {R"({"account_id": "bob", "attribute": 1})",
        R"({"account_id": "bob", "attribute": 1, "opt": "yes"})"}},
      {kKickMember,
       [=](auto who) { kiv_chatroom_kick_member_async(kRoom, who, "note", nullptr, OnDone, to); },
       "bob", Writer().Text("bob").Text("note")},
      {kTempMute,
       [=](auto who) {
         kiv_chatroom_temp_mute_member_async(kRoom, who, -5, true, "note", nullptr, OnResult, to);
       },
       "bob", Writer().Text("bob").U64(-5ull).U8(1).Text("note"), Writer().U64(58),
       R"({"room_id": 7001, "account_id": "bob", "temp_mute": 1, "temp_mute_rest_duration": 58})",
       R"({"room_id": 7001, "account_id": "bob", "temp_mute": 0, "temp_mute_rest_duration": -5})"},
      {kTempMuteByTag,
       [=](auto tag) {
         kiv_chatroom_temp_mute_member_by_tag_async(kRoom, tag, 4294967297, true, nullptr, "expr",
                                                    nullptr, OnResult, to);
       },
       "red", Writer().Map({{1, "red"}, {2, "1"}, {3, "1"}, {4, ""}, {5, "expr"}}), Writer().U64(9),
       R"({"room_id": 7001, "tags": "red", "temp_mute": 1, "temp_mute_rest_duration": 9})",
       R"({"room_id": 7001, "tags": "red", "temp_mute": 1, "temp_mute_rest_duration": 0})"},
      {kUpdateSelf,
       [=](auto member) {
         kiv_chatroom_update_my_role_async(kRoom, member, true, "note",
                                           R"({"need_save": true, "anti_spam_business_id": "biz"})",
                                           OnDone, to);
       },
       R"({"room_id": 1, "account_id": "a", "nick": "n", "avatar": "v", "ext": "e", "level": 9})",
       Writer()
           .Map({{1, "1"}, {2, "a"}, {5, "n"}, {6, "v"}, {7, "e"}})
           .U8(1)
           .Text("note")
           .U8(1)
           .Map({{1, "biz"}}),
       "",
       "",
       "",
       {"", "[]", R"({"nick": []})"}},
      {kUpdateSelf,
       [=](auto options) {
         kiv_chatroom_update_my_role_async(kRoom, "{}", false, nullptr, options, OnDone, to);
       },
       R"({"need_save": "yes", "anti_spam_business_id": 5})",
       Writer().Map({}).U8(0).Text("").U8(0).Map({})},
      {kUpdateTags, [=](auto) { UpdateTagsFromC(kRoom, OnDone, to); }, "",
       Writer().Map({{1, R"(["red"])"}, {2, ""}, {3, "1"}, {4, "note"}})},
      {kQueueOffer,
       [=](auto options) { kiv_chatroom_queue_offer_async(kRoom, "k", "v", options, OnDone, to); },
       R"({"transient": true, "element_accid": "bob"})",
       Writer().Text("k").Text("v").U8(1).Text("bob")},
      {kQueueOffer,
       [=](auto options) {
         kiv_chatroom_queue_offer_async(kRoom, "k", nullptr, options, OnDone, to);
       },
       R"({"transient": "yes", "element_accid": "bob"})", Writer().Text("k").Text("").U8(0)},
      {kQueuePoll,
       [=](auto key) { kiv_chatroom_queue_poll_async(kRoom, key, nullptr, OnResult, to); }, "k",
       Writer().Text("k"), Writer().Text("k").Text("v"), R"({"key": "k", "value": "v"})",
       R"({"key": "", "value": ""})"},
      {kQueuePeek, [=](auto) { kiv_chatroom_queue_header_async(kRoom, nullptr, OnResult, to); }, "",
       "", Writer().Text("k").Text("v"), R"({"key": "k", "value": "v"})",
       R"({"key": "", "value": ""})"},
      {kQueueList, [=](auto) { kiv_chatroom_queue_list_async(kRoom, nullptr, OnResult, to); }, "",
       "",
       Writer()
           .Varint(2)
           .Varint(2)
           .Text("z")
           .Text("1")
           .Text("a")
           .Text("2")
           .Varint(1)
           .Text("m")
           .Text("3"),
       R"([{"key": "z", "value": "1"}, {"key": "a", "value": "2"}, {"key": "m", "value": "3"}])",
       "null"},
      {kQueueDrop, [=](auto) { kiv_chatroom_queue_drop_async(kRoom, nullptr, OnDone, to); }, "",
       ""},
      {kQueueBatchUpdate,
       [=](auto elements) {
         kiv_chatroom_batch_upate_async(kRoom, elements, true, "note", nullptr, OnResult, to);
       },
       R"([{"key": "z", "value": "1"}, {"key": "a"}, {"key": "z", "value": "2"}])",
       Writer().Varint(2).Text("a").Text("").Text("z").Text("1").U8(1).Text("note"),
       Writer().Texts({"z"}),
       R"(["z"])",
       "null",
       {"[]", "{}", R"([{"key": "a"}, 7])"}},
  };
}

TEST_F(Requests, SendTheirBytesAndReportTheAnswer) {
  Enter();
  for (const Exchange& exchange : Exchanges()) {
    SCOPED_TRACE("command " + std::to_string(exchange.command));
    server.Answer(kRoomService, exchange.command, 200, exchange.reply);
    exchange.call(exchange.argument);
    EXPECT_EQ(ToHex(server.Expect(kRoomService, exchange.command).body), ToHex(exchange.request));
    const Event answer = results.Pop();
    EXPECT_EQ(answer.room, kRoom);
    EXPECT_EQ(answer.code, 200);
    EXPECT_EQ(answer.text, Result(exchange.result));
    EXPECT_EQ(answer.detail, exchange.count);
    EXPECT_NE(answer.thread, std::this_thread::get_id());

    // The body of a failure is not read.
    server.Answer(kRoomService, exchange.command, 403, exchange.reply);
    exchange.call(exchange.argument);
    server.Expect(kRoomService, exchange.command);
    const Event failure = results.Pop();
    EXPECT_EQ(failure.code, 403);
    EXPECT_EQ(failure.text, Result(exchange.failed_result));
    EXPECT_EQ(failure.detail, 0);
  }
}

TEST_F(Requests, AreRefusedAtOnceWithoutALoginOrWithBadArguments) {
  const auto expect_refusal = [this](const Exchange& exchange, const char* argument, int code) {
    SCOPED_TRACE("command " + std::to_string(exchange.command));
    exchange.call(argument);
    const std::vector<Event> answers = results.Drain();
    ASSERT_EQ(answers.size(), 1u) << argument;
    EXPECT_EQ(answers[0].code, code) << argument;
    EXPECT_EQ(answers[0].text, "");
    EXPECT_EQ(answers[0].thread, std::this_thread::get_id());
  };
  for (const Exchange& exchange : Exchanges()) expect_refusal(exchange, "", 20000);

  server.Ignore(kRoomService, kEnter);
  StartEnter();
  const Request login = server.Expect(kRoomService, kEnter);
  for (const Exchange& exchange : Exchanges()) expect_refusal(exchange, "", 20001);

  server.HandleAsUsual(login);
  EXPECT_EQ(NextSteps(3), "(2,200) (3,200) (5,200)");
  for (const Exchange& exchange : Exchanges()) {
    for (const std::string& bad : exchange.bad_arguments)
      expect_refusal(exchange, bad.c_str(), 414);
  }
  Settle();
  for (const Exchange& exchange : Exchanges()) {
    EXPECT_EQ(server.Count(kRoomService, exchange.command), exchange.command == kQueueList);
  }
}

// Without scripted answers: what one request changes in the server's room, the next one reads.
TEST_F(Requests, ReadWhatTheRoomKeeps) {
  Enter();
  const auto result = [this] {
    const Event answer = results.Pop();
    EXPECT_EQ(answer.code, 200);
    return ParseJson(answer.text);
  };
  kiv_chatroom_send_msg(kRoom, R"({"client_msg_id": "m1", "msg_type": 0, "body": "hi"})");
  EXPECT_EQ(acks.Pop().code, 200);
  kiv_chatroom_get_msg_history_online_async(kRoom, R"({"start": 0, "limit": 10})", nullptr,
                                            OnResult, &results);
  const Json::Value history = result();
  ASSERT_EQ(history.size(), 1u);
  EXPECT_EQ(history[0]["client_msg_id"], "m1");
  EXPECT_EQ(history[0]["from_id"], "alice");
  EXPECT_EQ(history[0]["body"], "hi");

  kiv_chatroom_update_my_role_async(kRoom, R"({"nick": "Al"})", false, nullptr, nullptr, OnDone,
                                    &results);
  kiv_chatroom_update_room_info_async(kRoom, R"({"name": "Tea"})", false, nullptr, nullptr, OnDone,
                                      &results);
  kiv_chatroom_queue_offer_async(kRoom, "k", "v", nullptr, OnDone, &results);
  for (int done = 0; done < 3; ++done) EXPECT_EQ(results.Pop().code, 200);

  kiv_chatroom_get_members_by_ids_online_async(kRoom, R"(["alice", "nobody"])", nullptr, OnResult,
                                               &results);
  const Json::Value members = result();
  ASSERT_EQ(members.size(), 1u);
  EXPECT_EQ(members[0]["account_id"], "alice");
  EXPECT_EQ(members[0]["nick"], "Al");
  kiv_chatroom_get_info_async(kRoom, nullptr, OnResult, &results);
  EXPECT_EQ(result()["name"], "Tea");

  kiv_chatroom_queue_header_async(kRoom, nullptr, OnResult, &results);
  EXPECT_EQ(result(), ParseJson(R"({"key": "k", "value": "v"})"));
  kiv_chatroom_queue_poll_async(kRoom, "k", nullptr, OnResult, &results);
  EXPECT_EQ(result(), ParseJson(R"({"key": "k", "value": "v"})"));
  kiv_chatroom_queue_list_async(kRoom, nullptr, OnResult, &results);
  EXPECT_EQ(result(), Json::Value());
  kiv_chatroom_queue_poll_async(kRoom, "k", nullptr, OnResult, &results);
  EXPECT_EQ(results.Pop().code, 404);
}

TEST_F(Requests, RunWithoutACallback) {
  Enter();
  kiv_chatroom_queue_offer_async(kRoom, "k", "v", nullptr, nullptr, nullptr);
  kiv_chatroom_get_info_async(kRoom, nullptr, nullptr, nullptr);
  kiv_chatroom_query_members_count_by_tag_async(kRoom, "red", nullptr, nullptr, nullptr);
  kiv_chatroom_queue_header_async(kRoom, nullptr, OnResult, &results);
  EXPECT_EQ(results.Pop().text, Styled(R"({"key": "k", "value": "v"})"));
  EXPECT_THAT(Log(), testing::HasSubstr("[api]chatroom.invoke queue offer cb(200), room:7001"));
}

TEST_F(Requests, WhoseReplyIsCutShortEndInOneTimeOut) {
  ASSERT_TRUE(kiv_chatroom_enter(kRoom, EnterData(R"({"107": 3000})").c_str(), nullptr));
  ASSERT_EQ(NextSteps(3), "(2,200) (3,200) (5,200)");
  server.Answer(kRoomService, kMembersByIds, 200, Writer().Varint(200'000'000).Map(kMember));
  kiv_chatroom_get_members_by_ids_online_async(kRoom, R"(["bob"])", nullptr, OnResult, &results);
  const Event answer = results.Pop();
  EXPECT_EQ(answer.code, 408);
  EXPECT_EQ(answer.text, "null\n");
  Settle();
  EXPECT_TRUE(results.empty());
}

TEST_F(Requests, UpdateTheLocationAtMostEvery300MsAcrossAllRooms) {
  constexpr int64_t kOther = kRoom + 1;
  constexpr int64_t kWithoutLocation = kRoom + 2;
  UpdateLocationFromC(kRoom, OnDone, &results);
  EXPECT_EQ(results.Pop().code, 20000);
  Enter(kRoom, R"({"enable_location": true})");
  Enter(kOther, R"({"enable_location": true})");
  Enter(kWithoutLocation);

  UpdateLocationFromC(kWithoutLocation, OnDone, &results);
  Settle(kWithoutLocation);
  EXPECT_TRUE(results.empty());

  // The interval is the process's: a room of an earlier test may have updated its location
  // within it.
  Inbox<Event> other;
  auto begin = std::chrono::steady_clock::now();
  int code = 0;
  ASSERT_TRUE(WaitUntil([&] {
    begin = std::chrono::steady_clock::now();
    UpdateLocationFromC(kRoom, OnDone, &results);
    return (code = results.Pop().code) != 416;
  }));
  EXPECT_EQ(code, 200);
  EXPECT_EQ(server.Expect(kRoomService, kUpdateLocation).tags(),
            (Tags{{1, "1.500000"}, {2, "-2.000000"}, {3, "0.100000"}, {4, "100.000000"}}));

  server.Refuse(kRoomService, kUpdateLocation, 403);
  ASSERT_TRUE(WaitUntil([&] {
    UpdateLocationFromC(kOther, OnDone, &other);
    return (code = other.Pop().code) != 416;
  }));
  EXPECT_EQ(code, 403);
  EXPECT_GE(std::chrono::steady_clock::now() - begin, std::chrono::milliseconds(300));
  EXPECT_EQ(server.Count(kRoomService, kUpdateLocation), 2u);
}

TEST_F(Requests, ForRobotsFindNone) {
  const auto robot = [] {
    char* const text = kiv_chatroom_query_robot_by_accid_block(kRoom, "r2");
    const std::string copy = text;
    free(text);
    return copy;
  };
  EXPECT_EQ(robot(), "");
  Enter();
  EXPECT_EQ(robot(), Styled(R"({"accid": "", "icon": "", "name": "", "rid": "", "intro": "",
                                "create_timetag": 0, "update_timetag": 0})"));
  EXPECT_STREQ(kiv_chatroom_query_all_robots_block(kRoom, nullptr), "{}");
  kiv_chatroom_get_robots_async(kRoom, 0, nullptr, OnResult, &results);
  Settle();
  EXPECT_TRUE(results.empty());
}

}  // namespace
}  // namespace kiv_test
