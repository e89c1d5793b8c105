/*
 * Checks chat messages in both directions through the C interface: the tags a sent message
 * carries, its acknowledgement, and what the callbacks make of messages the test server pushes.
 * Tests send JSON, read the request at the server or push tags from there, and then compare the
 * events that the callbacks left in the fixture's queues. Where a test needs the server's answers
 * in its own order, it first tells the server to ignore the command and replies by hand.
 */
#include "tests/c_app/c_app_test.h"
#include "tests/server/room.h"

namespace kiv_test {
namespace {

using room_command::kMessage;
using room_command::kSendMessage;

class Messages : public CAppTest {
 protected:
  static void Send(const std::string& json) { kiv_chatroom_send_msg(kRoom, json.c_str()); }
  // A message without an id gives an empty string here, because JsonCpp converts a missing value
  // to "".
  static std::string Id(const Event& event) {
    return ParseJson(event.text)["client_msg_id"].asString();
  }
};

TEST_F(Messages, AreAcknowledgedWithEveryFieldInItsTag) {
  // Only the first rooms of a process ask for the server's time; what the clock then knows is
  // checked below when the message carries it.
  Enter(kRoom, R"({"enable_location": true})");
  Settle();
  // Values differ wherever possible, so that two swapped tags would show. Both env_config and
  // route_environment go to tag 30, where the second one wins, hence "lost".
  Send(R"({"client_msg_id": "m1", "msg_type": 100, "msg_attach": "attach", "ext": "ext",
      "resend_flag": 0, "anti_spam_enable": 1, "anti_spam_content": "content", "history_save": 0,
      "body": "body", "anti_spam_business_id": "biz", "anti_spam_using_vexor": 2,
      "high_priority_flag": 3, "msg_sub_type": 4, "vexor_anti_cheating": "cheat",
      "env_config": "lost", "route_environment": "env", "notify_tags": "expr",
      "anti_spam_ext": "spam", "anti_spam_res": "res", "location_x": 0.5, "location_y": 1,
      "location_z": -2, "to_accids": "[]", "route_enabled": 5})");

  Tags sent = server.Expect(kRoomService, kSendMessage).tags();
  // The time changes with every run, so it is checked on its own and then erased, which lets the
  // other tags be compared as a whole.
  const uint64_t called_at = TagNumber(sent, 10001);
  EXPECT_GT(called_at, 1'600'000'000'000u);
  if (sent.contains(39)) {  // Unless the machine was too busy for a good clock sample.
    EXPECT_EQ(ParseJson(sent[39])["statistics"]["apiCallingTime"].asUInt64(), called_at);
  }
  sent.erase(10001);
  sent.erase(39);
  // Tag 12 is the inverse of history_save, so 0 is sent as "1". Locations are written with six
  // decimals.
  EXPECT_EQ(sent, (Tags{{1, "m1"},         {2, "100"},    {3, "attach"},    {4, "ext"},
                        {5, "0"},          {10, "1"},     {11, "content"},  {12, "1"},
                        {13, "body"},      {14, "biz"},   {16, "2"},        {25, "3"},
                        {28, "4"},         {29, "cheat"}, {30, "env"},      {31, "expr"},
                        {32, "spam"},      {33, "res"},   {34, "0.500000"}, {35, "1.000000"},
                        {36, "-2.000000"}, {37, "[]"},    {100, "5"}}));
  const Event ack = acks.Pop();
  EXPECT_EQ(ack.code, 200);
  EXPECT_EQ(Id(ack), "m1");
  EXPECT_EQ(ParseJson(ack.text)["from_id"], "alice");
}

TEST_F(Messages, LeaveOutEmptyOptionsAndAnUnwantedLocation) {
  Enter();
  // The location is not even a number, which does no harm because this room was entered without
  // enabling it. With route_environment empty, env_config supplies tag 30.
  Send(R"({"history_save": 2, "msg_sub_type": -1, "env_config": "env", "route_environment": "",
      "anti_spam_business_id": "", "vexor_anti_cheating": "", "anti_spam_ext": "",
      "location_x": "not read"})");
  Tags sent = server.Expect(kRoomService, kSendMessage).tags();
  sent.erase(10001);
  sent.erase(39);
  // Any history_save other than 0, here 2, gives "0". The empty strings and the sub type -1 leave
  // no tag at all.
  EXPECT_EQ(sent, (Tags{{12, "0"}, {30, "env"}}));
}

TEST_F(Messages, AreReceivedWithEveryTagUnderItsKey) {
  Enter();
  // Several values are malformed on purpose. Tag 20 exceeds 64 bits and becomes the largest value,
  // "7001x" is read as 7001, and "junk" and "x" become 0. Tag 30 fills two keys, and tag 39 does
  // not show up in the result.
  server.PushMessage(kRoom, {{1, "m1"},
                             {2, "100"},
                             {3, "{\"a\":\"\\\n\"}"},
                             {4, "\xE4\xBD\xA0\xFF"},
                             {5, "1"},
                             {7, "Bob"},
                             {8, "b.png"},
                             {9, std::string("a\0b", 3)},
                             {10, "junk"},
                             {11, "content"},
                             {12, "1"},
                             {13, ""},
                             {20, "99999999999999999999"},
                             {21, "bob"},
                             {22, "7001x"},
                             {23, "-4"},
                             {25, "0"},
                             {27, "third"},
                             {28, "6"},
                             {30, "env"},
                             {31, "expr"},
                             {32, "spam"},
                             {33, "res"},
                             {34, "0.1"},
                             {35, "2"},
                             {36, "x"},
                             {37, "[]"},
                             {38, "0"},
                             {39, R"({"statistics": {"sendTime": "soon", "apiCallingTime": -1}})"},
                             {100, "7"}});
  Json::Value expected = ParseJson(R"({"client_msg_id": "m1", "msg_type": 100,
      "msg_attach": "{\"a\":\"\\\n\"}", "resend_flag": 1, "from_nick": "Bob", "from_avator": "b.png",
      "from_ext": "a\u0000b", "anti_spam_enable": 0, "anti_spam_content": "content",
      "history_save": 0, "body": "", "time": 18446744073709551615, "from_id": "bob", "room_id": 7001,
      "from_client_type": -4, "high_priority_flag": 0, "third_party_callback_ext": "third",
      "msg_sub_type": 6, "env_config": "env", "route_environment": "env", "notify_tags": "expr",
      "anti_spam_ext": "spam", "anti_spam_res": "res", "location_y": 2.0, "location_z": 0.0,
      "to_accids": "[]", "need_high_priority_ack": 0, "route_enabled": 7})");
  // The byte 0xFF is not valid UTF-8, so the text is set directly instead of being parsed. It must
  // arrive unchanged.
  expected["ext"] = "\xE4\xBD\xA0\xFF";
  // The location passes through a float, so the nearest float to 0.1 is expected, not the double
  // 0.1.
  expected["location_x"] = static_cast<double>(0.1f);
  EXPECT_EQ(messages.Pop().text, expected.toStyledString());

  // Here the statistics are an array instead of an object, and the message must still get through.
  server.PushMessage(kRoom, {{1, "m2"}, {39, R"({"statistics": [1]})"}});
  EXPECT_EQ(Id(messages.Pop()), "m2");
}

TEST_F(Messages, AreRefusedAtOnceWithTheCallersText) {
  const auto expect_refusal = [this](const std::string& json, int code) {
    Send(json);
    // Nothing waits here, so a refusal has to be reported inside the send call.
    const std::vector<Event> answers = acks.Drain();
    ASSERT_EQ(answers.size(), 1u) << json;
    EXPECT_EQ(std::pair(answers[0].code, answers[0].text), std::pair(code, json));
  };
  expect_refusal("{}", 20000);
  // With no address to connect to, the enter fails and leaves a room that is known but not logged
  // in: 20001 instead of 20000.
  StartEnter(kRoom, R"({"address": []})");
  enters.Pop();
  conditions.Pop();
  expect_refusal("{}", 20001);
  kiv_chatroom_exit(kRoom);
  exits.Pop();

  Enter();
  for (const char* json : {"", "[]", R"({"msg_type": 1})", R"({"msg_type": 6, "msg_attach": "[]"})",
                           R"({"msg_type": -1})", R"({"body": {}})"}) {
    expect_refusal(json, 10414);
  }
  // An object as attachment is accepted, unlike the array above. The count of 1 then shows that no
  // refused message reached the server.
  Send(R"({"msg_type": 2, "msg_attach": "{}"})");
  EXPECT_EQ(acks.Pop().code, 200);
  EXPECT_EQ(server.Count(kRoomService, kSendMessage), 1u);
}

// As when a resend crosses the acknowledgement. The second answer no longer knows its message.
TEST_F(Messages, AreAcknowledgedAgainWhenTheServerAnswersTwice) {
  Enter();
  server.Ignore(kRoomService, kSendMessage);
  Send(R"({"client_msg_id": "m1"})");
  const Request sent = server.Expect(kRoomService, kSendMessage);
  // The usual answer acknowledges the message with 200, and the 500 that follows carries the same
  // request's serial.
  server.HandleAsUsual(sent);
  sent.Reply(500);
  const Event first = acks.Pop();
  EXPECT_EQ(std::pair(first.code, Id(first)), std::pair(200, std::string("m1")));
  const Event second = acks.Pop();
  EXPECT_EQ(std::pair(second.code, second.text),
            std::pair(500, Styled(R"({"client_msg_id": ""})")));
}

TEST_F(Messages, ThatFailAreAcknowledgedWithTheirClientId) {
  Enter();
  server.Ignore(kRoomService, kSendMessage);
  Send(R"({"client_msg_id": "first"})");
  Send(R"({"client_msg_id": "second"})");
  const Request first = server.Expect(kRoomService, kSendMessage);
  const Request second = server.Expect(kRoomService, kSendMessage);
  // The answers go out in reverse order, so each acknowledgement must find its message by serial,
  // not by position.
  second.Reply(13004);
  // The 416 also starts the limit that refuses the third message below.
  first.Reply(416, Writer().U64(600'000));
  const auto expect_ack = [this](int code, const std::string& id) {
    const Event ack = acks.Pop();
    EXPECT_EQ(ack.code, code);
    EXPECT_EQ(ack.text, Styled(R"({"client_msg_id": ")" + id + "\"}"));
  };
  expect_ack(13004, "second");
  expect_ack(416, "first");

  // The rate limit now refuses locally, and nothing of the message is kept under its serial.
  Send(R"({"client_msg_id": "third"})");
  expect_ack(416, "third");
  // The third message was answered without being sent, so the server still counts two.
  EXPECT_EQ(server.Count(kRoomService, kSendMessage), 2u);
}

TEST_F(Messages, ArriveOnceWhicheverWayTheyCome) {
  const auto link = Enter();
  const std::string once = Writer().Map(TextMessage(kRoom, "once", "hello", "bob"));
  link->Push(kRoomService, kMessage, once);
  // The same id by the other way must be dropped, while the next message, which comes by relay
  // alone, must arrive.
  link->Relay(kRoomService, kMessage, once);
  link->Relay(kRoomService, kMessage, Writer().Map({{1, "relayed"}}));
  // Messages without an id are no repeats of each other.
  link->Push(kRoomService, kMessage, Writer().Map({{13, "a"}}));
  link->Push(kRoomService, kMessage, Writer().Map({{1, ""}}));
  // Draining does not wait, so all five packets need time to arrive first. Four messages are
  // expected from them.
  Settle();
  std::vector<std::string> ids;
  for (const Event& message : messages.Drain()) ids.push_back(Id(message));
  EXPECT_THAT(ids, testing::ElementsAre("once", "relayed", "", ""));
}

TEST_F(Messages, KeepComingAfterPacketsThatMakeNoSense) {
  const auto link = Enter();
  const std::string message = Writer().Map({{1, "lost"}});
  link->Push(kRoomService, kMessage, "\x05");
  // This kick breaks off after its reason and must not end the stay in the room, which is why
  // exits is checked below.
  link->Push(kRoomService, room_command::kKicked, Writer().U32(2).Varint(9));
  link->Push(kRoomService, 5);
  link->Push(kNotifyService, 10, "short");
  link->Push(kNotifyService, 12,
             RelayBody({.service = kRoomService, .command = kMessage, .body = message}));
  // The body is sound, but a packet with an error code must not be delivered as a message.
  link->Send({.service = kRoomService, .command = kMessage, .code = 500, .body = message});
  link->Relay(kRoomService, kMessage, "\x05");
  link->Relay(kNotifyService, 10,
              RelayBody({.service = kRoomService, .command = kMessage, .body = message}));
  link->Relay(9, 1);
  // The sound message goes last. As it is the first one in the queue, none of the packets before
  // it was delivered.
  link->Push(kRoomService, kMessage, Writer().Map({{1, "sound"}}));

  EXPECT_EQ(Id(messages.Pop()), "sound");
  EXPECT_TRUE(exits.empty());
  EXPECT_EQ(CountInLog("NotifyService::OnPacket error---------------------------SID 13 CID 7"), 1u);
  EXPECT_EQ(CountInLog("NotifyService::OnPacket: kOnPacketCommandNotSupport, SID 9 CID 1"), 1u);
}

TEST_F(Messages, ThatAskForItAreAcknowledgedToTheServerOnce) {
  Enter();
  // Tag 25 alone asks for no acknowledgement. Tag 38 does, and its second copy must not cause
  // another one.
  server.PushMessage(kRoom, {{1, "only high"}, {25, "1"}});
  for (int copy = 0; copy < 2; ++copy) server.PushMessage(kRoom, {{1, "urgent"}, {38, "1"}});
  EXPECT_EQ(server.Expect(kRoomService, room_command::kHighPriorityAck).tags(),
            (Tags{{1, "urgent"}, {2, "7001"}}));
  // A second acknowledgement would come late, so the count is taken only after things have
  // settled.
  Settle();
  Settle();
  EXPECT_EQ(server.Count(kRoomService, room_command::kHighPriorityAck), 1u);
}

TEST_F(Messages, ThatNotifyReachBothCallbacksAndTagChangesTheirOwn) {
  const auto link = Enter();
  // Type 5 makes this a notification: one callback gets the bare attachment, the other the whole
  // message.
  server.PushMessage(kRoom, {{1, "n1"}, {2, "5"}, {3, R"({"id":301})"}});
  EXPECT_EQ(notifications.Pop().text, R"({"id":301})");
  EXPECT_EQ(Id(messages.Pop()), "n1");

  link->Push(kRoomService, room_command::kTagsChanged, Writer().Map({{1, R"(["vip"])"}, {2, "x"}}));
  EXPECT_EQ(tag_changes.Pop().text, R"(["vip"])");
}

TEST_F(Messages, ComeAsOneArrayInBatchMode) {
  const auto link = Enter();
  kiv_chatroom_set_msgs_batch_report(true);
  const auto packet = [](const Tags& message) {
    return Encode({.service = kRoomService, .command = kMessage, .body = Writer().Map(message)});
  };
  const std::string first = packet({{1, "a"}, {4, "only here"}});
  // One write keeps the four packets together, so that they come as one batch. The repeated one is
  // left out and the empty one becomes null, which makes three elements.
  link->SendBytes(first + packet({{1, "b"}, {2, "5"}, {3, "note"}}) + first + packet({}));
  EXPECT_EQ(batches.Pop().text, Styled(R"([{"client_msg_id": "a", "ext": "only here"},
      {"client_msg_id": "b", "msg_type": 5, "msg_attach": "note"}, null])"));
  EXPECT_EQ(notifications.Pop().text, "note");

  // A batch of nothing but a repeat is still reported, with the text of an empty JSON value.
  link->SendBytes(first);
  EXPECT_EQ(batches.Pop().text, "null\n");
  EXPECT_TRUE(messages.empty());

  // Switching back must take effect on the open link, without entering again.
  kiv_chatroom_set_msgs_batch_report(false);
  link->SendBytes(packet({{1, "c"}}));
  EXPECT_EQ(Id(messages.Pop()), "c");
}

}  // namespace
}  // namespace kiv_test
