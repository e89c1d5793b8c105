// Every request of the room and queue services, from its arguments to its answer.
#include <functional>

#include "tests/e2e/v2/service_fixture.h"

namespace kiv_test {
namespace {

using namespace v2;
using namespace room_command;
using namespace std::string_literals;

// A row holds one call together with the command and body it must send, the reply the server is
// told to give and the text the callbacks must record. The tests share the table and also run its
// rows against refusals, cut replies, lost links and instances outside a room, so a new row has to
// hold in those situations too.
struct Operation {
  std::function<void(Instance&)> call;
  uint8_t command;
  // Compared byte for byte with the body the server receives, so the order of the Writer calls in
  // a row matters.
  std::string request;
  // What the server answers, and what the application makes of it.
  std::string reply = {};
  // The default also fits calls whose reply has a body that the success text does not show, such
  // as setMemberBlockedStatus, which is answered with a member.
  std::string answer = "ok";
  // It comes last because the rows, queue ones included, keep this default. The exception is
  // updateChatroomLocationInfo, which goes through kRoomService and so has to spell out its empty
  // reply and "ok" first.
  uint8_t service = kV2RoomService;

  // Forms the tail of an expected error, as in "416 36 17" for service 36 and command 17.
  // std::to_string promotes the uint8_t to int, so digits come out and not a character.
  std::string Ids() const { return std::to_string(service) + " " + std::to_string(command); }
};

// The call of a room or queue operation, without its callbacks.
#define ROOM(name, ...) [&](Instance& who) { who.room().name(__VA_ARGS__, record, record); }
// __VA_OPT__ adds the comma only if there are arguments, so queueDrop, queuePeek and queueList get
// just the two callbacks. As with ROOM, the arguments are evaluated anew at each call, and the
// lambda captures by reference while outliving the function that builds the table. A row must
// therefore not name a local of that function inside the macro.
#define QUEUE(name, ...) \
  [&](Instance& who) { who.queue().name(__VA_ARGS__ __VA_OPT__(, ) record, record); }

// The account is enough for the recorder to print a member, as in "[bob,eve]".
Tags Member(const char* account) { return {{member_tag::kAccount, account}}; }
// Role and Type take plain numbers so that rows can also pass values the checks refuse, such as
// Role(-1) or Type(7).
V2KIVChatroomMemberRole Role(int32_t number) { return V2KIVChatroomMemberRole(number); }
V2KIVMessageType Type(int32_t number) { return V2KIVMessageType(number); }

// The elements are identical, key included, and the expected request repeats the pair once per
// element, so equal keys must not be merged. Owner, nick and extension have no place in that
// request.
kstd::vector<V2KIVChatroomQueueElement> Elements(size_t count) {
  kstd::vector<V2KIVChatroomQueueElement> elements;
  while (elements.size() < count) elements.push_back({"k", "v", "owner", "nick", "extension"});
  return elements;
}

// Recurses once per copy, so it suits small counts: Repeat("ab", 2) is "ab" + ("ab" + "").
std::string Repeat(const std::string& bytes, size_t count) {
  return count == 0 ? "" : bytes + Repeat(bytes, count - 1);
}

// Builds the table of operations from four groups. The rows are made afresh for each call of
// Operations, so tests do not share them.
class V2OperationsTest : public V2ServiceTest {
 protected:
  // The groups are joined in a fixed order, queries first and queue last. Some commands appear in
  // several rows, so Ids does not identify a single row.
  std::vector<Operation> Operations() {
    std::vector<Operation> all = Queries();
    for (const auto& group : {MemberManagement(), Updates(), Queue()}) {
      all.insert(all.end(), group.begin(), group.end());
    }
    return all;
  }

 private:
  // Unset lists are left out of tagged requests: without roles, getMemberListByOption sends no key
  // 1, and without types, getMessageListByTag sends no key 2. An empty page token is still sent,
  // and a limit that is not given becomes 100.
  std::vector<Operation> Queries() {
    // The number before these members tells whether more follow: 2 reads as "more" and 0 as
    // "last". getMemberByIds gets the list without such a head, and its empty and repeated ids go
    // out unchanged.
    const std::string members = Writer().Maps({Member("bob"), Member("eve")});
    // m2 stands before m1 so that an answer sorted by id would be noticed; the reply's own order
    // has to survive.
    const std::string messages = Writer().Maps({PushedText("m2", "b"), PushedText("m1", "a")});
    // The two history calls write the direction in opposite ways: ascending is 1 in kHistory but 0
    // under key 6 of kHistoryByTags, and the defaults are 0 and 1. Types -1 and 99 pass in the
    // query by tag, although getMessageList refuses types outside its ranges. The count 5000000000
    // does not fit 32 bits, so a narrowed value would show up as 705032704.
    return {
        {ROOM(getMemberListByOption, {{Role(0), Role(5)}, true, false, true, "t1", 7}), kMemberPage,
         Writer().Map({{1, "0,5"}, {2, "1"}, {3, "0"}, {4, "1"}, {5, "t1"}, {6, "7"}}),
         Writer().U32(2).Text("t2").Raw(members), "ok [bob,eve] more token:t2"},
        {ROOM(getMemberListByOption, {.onlyChatBanned = true}), kMemberPage,
         Writer().Map({{2, "0"}, {3, "1"}, {4, "0"}, {5, ""}, {6, "100"}}),
         Writer().U32(0).Text("t3").Maps({}), "ok [] last token:t3"},
        {ROOM(getMemberListByTag, {"red", "t1", 1}), kMemberPageByTag,
         Writer().Map({{1, "red"}, {2, "t1"}, {3, "1"}}), Writer().U32(0).Text("").Raw(members),
         "ok [bob,eve] last token:"},
        {ROOM(getMemberByIds, {"bob", "", "bob"}), kMembersByIds,
         Writer().Texts({"bob", "", "bob"}), members, "ok [bob,eve]"},
        {ROOM(getMemberCountByTag, "red"), kCountByTag, Writer().Text("red"),
         Writer().U64(5000000000), "ok 5000000000"},
        {ROOM(
             getMessageList,
             {V2KIV_QUERY_DIRECTION_ASC, {Type(0), Type(6), Type(10), Type(12), Type(100)}, 9, 20}),
         kHistory, Writer().U64(9).U32(20).U8(1).Varint(5).U64(0).U64(6).U64(10).U64(12).U64(100),
         messages, "ok [m2,m1]"},
        {ROOM(getMessageList, {}), kHistory, Writer().U64(0).U32(100).U8(0).Varint(0),
         Writer().Maps({}), "ok []"},
        {ROOM(getMessageListByTag,
              {{"a", "b"}, {Type(-1), Type(99)}, 5, 5, 20, V2KIV_QUERY_DIRECTION_ASC}),
         kHistoryByTags,
         Writer().Map(
             {{1, R"(["a","b"])"}, {2, "[-1,99]"}, {3, "5"}, {4, "5"}, {5, "20"}, {6, "0"}}),
         messages, "ok [m2,m1]"},
        {ROOM(getMessageListByTag, {.tags = {"a"}, .beginTime = 5}), kHistoryByTags,
         Writer().Map({{1, R"(["a"])"}, {3, "5"}, {4, "0"}, {5, "100"}, {6, "1"}}),
         Writer().Maps({}), "ok []"},
    };
  }

  // In updateMemberRole an optional level of 0 is sent as "0", while an unset level or extension
  // leaves its key out. In setTempChatBannedByTag the second argument, "blue", travels last, under
  // key 5.
  std::vector<Operation> MemberManagement() {
    // These calls record a bare "ok", but the member in the reply is still parsed: the test with
    // cut replies expects an error when its last byte is missing.
    const std::string bob = Writer().Map(Member("bob"));
    return {
        {ROOM(kickMember, "bob", "why"), kKickMember, Writer().Text("bob").Text("why")},
        {ROOM(setMemberBlockedStatus, "bob", true, "why"), kBlockMember,
         Writer().Text("bob").U8(1).Text("why"), bob},
        {ROOM(setMemberBlockedStatus, "bob", false, ""), kBlockMember,
         Writer().Text("bob").U8(0).Text(""), bob},
        {ROOM(setMemberChatBannedStatus, "bob", true, "why"), kMuteMember,
         Writer().Text("bob").U8(1).Text("why"), bob},
        {ROOM(setMemberTempChatBanned, "bob", 60, false, "why"), kTempMute,
         Writer().Text("bob").U64(60).U8(0).Text("why"), Writer().U64(60)},
        {ROOM(setTempChatBannedByTag, {"red", "blue", 60, true, "why"}), kTempMuteByTag,
         Writer().Map({{1, "red"}, {2, "60"}, {3, "1"}, {4, "why"}, {5, "blue"}}),
         Writer().U64(60)},
        {ROOM(updateMemberRole, "bob", {Role(2), 0u, "why"}), kUpdateRole,
         Writer().Map({{1, "bob"}, {2, "2"}, {3, "0"}, {4, "why"}}), bob},
        {ROOM(updateMemberRole, "bob", {.memberRole = Role(3)}), kUpdateRole,
         Writer().Map({{1, "bob"}, {2, "3"}}), bob},
    };
  }

  // An optional that is set but empty is sent as an empty value, as in {12, ""}, while an unset
  // one is left out. The closing map with key 1 is sent even when its value is empty.
  std::vector<Operation> Updates() {
    // The short rows pin the defaults: the flag after the first map is 1, and the further flag of
    // updateSelfMemberInfo is 0. Location numbers travel as text with six decimals, so 1.5 becomes
    // "1.500000", and a coordinate of 0.0 counts as given.
    return {
        {ROOM(updateChatroomInfo, {"name", "news", "url", "data", false, "why", 1}, {"rules"}),
         kUpdateRoomInfo,
         Writer()
             .Map({{3, "name"}, {4, "news"}, {5, "url"}, {12, "data"}})
             .U8(0)
             .Text("why")
             .Map({{1, "rules"}})},
        {ROOM(updateChatroomInfo, {.serverExtension = ""}, {}), kUpdateRoomInfo,
         Writer().Map({{12, ""}}).U8(1).Text("").Map({{1, ""}})},
        {ROOM(updateSelfMemberInfo, {"nick", "face", "data", false, "why", true}, {"rules"}),
         kUpdateSelf,
         Writer()
             .Map({{5, "nick"}, {6, "face"}, {7, "data"}})
             .U8(0)
             .Text("why")
             .U8(1)
             .Map({{1, "rules"}})},
        {ROOM(updateSelfMemberInfo, {.roomAvatar = ""}, {}), kUpdateSelf,
         Writer().Map({{6, ""}}).U8(1).Text("").U8(0).Map({{1, ""}})},
        {ROOM(updateChatroomLocationInfo, {{1.5, -2.0, 0.0}, 0.0}), kUpdateLocation,
         Writer().Map({{1, "1.500000"}, {2, "-2.000000"}, {3, "0.000000"}, {4, "0.000000"}}), "",
         "ok", kRoomService},
        {ROOM(updateChatroomTags, {kstd::vector<kstd::string>{"a"}, "b", false, "why"}),
         kUpdateTags, Writer().Map({{1, R"(["a"])"}, {2, "b"}, {3, "0"}, {4, "why"}})},
        {ROOM(updateChatroomTags, {.notifyTargetTags = ""}), kUpdateTags,
         Writer().Map({{2, ""}, {3, "1"}, {4, ""}})},
    };
  }

  // A poll with an empty key is sent as it is, whereas queueOffer refuses an empty key. queueOffer
  // appends the owner only when there is one, so its second row ends after the flag.
  std::vector<Operation> Queue() {
    // The rows with "\0x" expect this same pair: a key of the bytes k, NUL, x is cut at the NUL,
    // both when it is sent and when it is received. The s suffix and the explicit length keep the
    // bytes after the NUL in the test data.
    const std::string pair = Writer().Text("k").Text("v");
    // The size 1000 is written out as bytes, 0x3e8 with the low byte first, so that the byte order
    // does not rest on Writer alone. The queueList reply holds three groups of one, no and two
    // pairs, which must come out as one flat list. In queueBatchUpdate 99 elements is the largest
    // batch accepted, and an empty reply means an empty list.
    return {
        {QUEUE(queueInit, 1000), kQueueInit, FromHex("e8030000")},
        {QUEUE(queueInit, 0), kQueueInit, Writer().U32(0)},
        {QUEUE(queueDrop), kQueueDrop, ""},
        {QUEUE(queueOffer, {"k", "v", true, "bob"}), kQueueOffer,
         Writer().Raw(pair).U8(1).Text("bob")},
        {QUEUE(queueOffer, {kstd::string("k").append("\0x", 2), "v", false, ""}), kQueueOffer,
         Writer().Raw(pair).U8(0)},
        {QUEUE(queuePoll, "k"), kQueuePoll, Writer().Text("k"), pair, "ok k=v"},
        {QUEUE(queuePoll, ""), kQueuePoll, Writer().Text(""), Writer().Text("k\0x"s).Text("v"),
         "ok k=v"},
        {QUEUE(queuePeek), kQueuePeek, "", pair, "ok k=v"},
        {QUEUE(queueList), kQueueList, "",
         Writer()
             .Varint(3)
             .Varint(1)
             .Raw(pair)
             .Varint(0)
             .Varint(2)
             .Text("B")
             .Text("b")
             .Text("C")
             .Text("c"),
         "ok [k=v,B=b,C=c]"},
        {QUEUE(queueBatchUpdate, Elements(99), true, "why"), kQueueBatchUpdate,
         Writer().Varint(99).Raw(Repeat(pair, 99)).U8(1).Text("why"), Writer().Texts({"a", "b"}),
         "ok [a,b]"},
        {QUEUE(queueBatchUpdate, Elements(1), false, ""), kQueueBatchUpdate,
         Writer().Varint(1).Raw(pair).U8(0).Text(""), "", "ok []"},
    };
  }
};

// The reply has to be set up before the call, because the server may answer at once. The bodies
// are compared as hex so that a mismatch in binary data can be read.
TEST_F(V2OperationsTest, SendTheirArgumentsAndDeliverTheReply) {
  for (const Operation& operation : Operations()) {
    // The loop runs many rows through the same expectations, so a failure needs the ids to be
    // traced to its operation.
    SCOPED_TRACE(operation.Ids());
    server.Answer(operation.service, operation.command, kSuccess, operation.reply);
    operation.call(alice);
    EXPECT_EQ(answers.Pop(), operation.answer);
    EXPECT_EQ(ToHex(server.Expect(operation.service, operation.command).body),
              ToHex(operation.request));
  }
}

// An extra callback would be popped in place of the next expected answer, which is how a double
// report shows up.
TEST_F(V2OperationsTest, FailOnceOnARefusalOrAReplyThatIsCutShort) {
  for (const Operation& operation : Operations()) {
    // A refusal with 8084 reaches the application as 114404 from kV2RoomService, but unchanged
    // from the service of updateChatroomLocationInfo.
    const bool packs_codes = operation.service == kV2RoomService;
    server.Refuse(operation.service, operation.command, 8084);
    operation.call(alice);
    EXPECT_EQ(answers.Pop(), (packs_codes ? "114404 " : "8084 ") + operation.Ids());

    // An empty reply has no last byte to drop: size() - 1 would wrap round, the reply would stay
    // as it was and the call would succeed.
    if (operation.reply.empty()) continue;
    // One missing byte is enough for 190001, for example a U64 that arrives with 7 of its 8 bytes.
    // The new answer takes the place of the refusal set above.
    server.Answer(operation.service, operation.command, kSuccess,
                  operation.reply.substr(0, operation.reply.size() - 1));
    operation.call(alice);
    EXPECT_EQ(answers.Pop(), "190001 " + operation.Ids());
  }
}

// The error text names the state in place of a service and command. The arguments in these rows
// are valid, so the status is the check that fails.
TEST_F(V2OperationsTest, NeedAnEnteredRoom) {
  Instance outsider;
  for (const Operation& operation : Operations()) {
    operation.call(outsider);
    EXPECT_EQ(answers.Pop(), "190002 disconnected") << operation.Ids();
  }

  // Without an answer to its enter request the instance stays in the entering state for the rest
  // of the test.
  server.Ignore(kV2RoomService, kEnter);
  outsider.StartEnter(Params("bob"));
  // Waiting for status 4 keeps the peek from running while the instance still counts as
  // disconnected.
  outsider.EventsUntil("4");
  outsider.queue().queuePeek(record, record);
  EXPECT_EQ(answers.Pop(), "190002 entering");
}

// Covers both ways a pending call can lose its answer; the expected errors are the same for both.
TEST_F(V2OperationsTest, FailOnceWhenTheLinkIsLostOrTheInstanceEnds) {
  const std::vector<Operation> operations = Operations();
  std::vector<std::string> failures;
  // Rows that share a command add equal strings, and the unordered match counts them, so each
  // pending call must report its own failure.
  for (const Operation& operation : operations) {
    server.Ignore(operation.service, operation.command);
    failures.push_back("192003 " + operation.Ids());
  }
  // Run once per round, since the first round's calls are finished by the lost link.
  const auto leave_all_waiting = [&] {
    for (const Operation& operation : operations) {
      operation.call(alice);
      // Expecting the request here makes sure it reached the server and is waiting for a reply
      // before the link goes.
      server.Expect(operation.service, operation.command);
    }
  };

  leave_all_waiting();
  link->Close();
  EXPECT_THAT(answers.Take(failures.size()), testing::UnorderedElementsAreArray(failures));

  // The instance enters again by itself. Calls made before that would fail with 190002 and not
  // stay pending.
  alice.EventsUntil("success");
  leave_all_waiting();
  sdk.destroyAll();
  // Drain takes what is there already, so the failures must have been delivered by the time
  // destroyAll returns. A late duplicate from the first round would break the match as well.
  EXPECT_THAT(answers.Drain(), testing::UnorderedElementsAreArray(failures));
  // Calls on a destroyed instance must not crash; their answers are not examined.
  for (const Operation& operation : operations) operation.call(alice);
}

// The failure text is the checked expression itself, so these strings have to match it to the
// letter, including the name upadateParams.
TEST_F(V2OperationsTest, NameTheFirstCheckThatTheirArgumentsFail) {
  const char* const kRoleRange =
      "withinRange(memberRole, V2KIV_CHATROOM_MEMBER_ROLE_NORMAL, "
      "V2KIV_CHATROOM_MEMBER_ROLE_VIRTUAL)";
  const char* const kNewRoleRange =
      "withinRange(upadateParams.memberRole, V2KIV_CHATROOM_MEMBER_ROLE_NORMAL, "
      "V2KIV_CHATROOM_MEMBER_ROLE_VIRTUAL)";
  // The ranges run from 0 to 6 and from 10 to 12, plus 100. The cases below use 7, 9, 13 and -1,
  // just outside them, while a row of Queries sends the accepted ends.
  const char* const kTypeRange =
      "withinRange(messageType, V2KIV_MESSAGE_TYPE_TEXT, V2KIV_MESSAGE_TYPE_FILE) || "
      "withinRange(messageType, V2KIV_MESSAGE_TYPE_TIP, V2KIV_MESSAGE_TYPE_CALL) || messageType == "
      "V2KIV_MESSAGE_TYPE_CUSTOM";
  // The four optionals are tested in one expression, so a missing distance and a missing z give
  // the same text.
  const char* const kWholeLocation =
      "locationConfig.distance && locationConfig.locationInfo.x && locationConfig.locationInfo.y "
      "&& locationConfig.locationInfo.z";
  // Many cases break several rules at once to pin the order of the checks: Role(9) with limit 0
  // must name the limit. Others place a valid value before a bad one, as in Type(0), Type(7), to
  // show that checking goes past the first element.
  const std::pair<std::function<void(Instance&)>, std::string> kCases[] = {
      {ROOM(getMemberListByOption, {.memberRoles = {Role(9)}, .limit = 0}),
       "queryOption.limit > 0"},
      {ROOM(getMemberListByOption, {.memberRoles = {Role(0), Role(6)}}), kRoleRange},
      {ROOM(getMemberListByOption, {.memberRoles = {Role(-1)}}), kRoleRange},
      {ROOM(getMemberListByTag, {.limit = 0}), "!option.tag.empty()"},
      {ROOM(getMemberListByTag, {.tag = "red", .limit = 0}), "option.limit > 0"},
      {ROOM(getMemberByIds, {}), "!accountIds.empty()"},
      {ROOM(getMemberCountByTag, ""), "!tag.empty()"},

      {ROOM(getMessageList, {.direction = V2KIVQueryDirection(2), .limit = 0}), "option.limit > 0"},
      {ROOM(getMessageList, {.direction = V2KIVQueryDirection(2)}),
       "withinRange(option.direction, V2KIV_QUERY_DIRECTION_DESC, V2KIV_QUERY_DIRECTION_ASC)"},
      {ROOM(getMessageList, {.messageTypes = {Type(0), Type(7)}}), kTypeRange},
      {ROOM(getMessageList, {.messageTypes = {Type(9)}}), kTypeRange},
      {ROOM(getMessageList, {.messageTypes = {Type(13)}}), kTypeRange},
      {ROOM(getMessageList, {.messageTypes = {Type(-1)}}), kTypeRange},
      {ROOM(getMessageListByTag, {.limit = 0}), "!messageOption.tags.empty()"},
      {ROOM(getMessageListByTag, {.tags = {"a"}, .beginTime = 5, .endTime = 3, .limit = 0}),
       "messageOption.beginTime == 0 || messageOption.endTime == 0 || messageOption.beginTime <= "
       "messageOption.endTime"},
      {ROOM(getMessageListByTag, {.tags = {"a"}, .endTime = 3, .limit = 0}),
       "messageOption.limit > 0"},

      {ROOM(kickMember, "", ""), "!accountId.empty()"},
      {ROOM(setMemberBlockedStatus, "", true, ""), "!accountId.empty()"},
      {ROOM(setMemberChatBannedStatus, "", true, ""), "!accountId.empty()"},
      {ROOM(setMemberTempChatBanned, "", 1, true, ""), "!accountId.empty()"},
      {ROOM(setTempChatBannedByTag, {.notifyTargetTags = "red"}), "!params.targetTag.empty()"},
      {ROOM(updateMemberRole, "", {.memberRole = Role(1)}), "!accountId.empty()"},
      {ROOM(updateMemberRole, "bob", {.memberRole = Role(1)}),
       "upadateParams.memberRole != V2KIV_CHATROOM_MEMBER_ROLE_CREATOR"},
      {ROOM(updateMemberRole, "bob", {.memberRole = Role(4)}),
       "upadateParams.memberRole != V2KIV_CHATROOM_MEMBER_ROLE_ANONYMOUS_GUEST"},
      {ROOM(updateMemberRole, "bob", {.memberRole = Role(5)}),
       "upadateParams.memberRole != V2KIV_CHATROOM_MEMBER_ROLE_VIRTUAL"},
      {ROOM(updateMemberRole, "bob", {.memberRole = Role(6)}), kNewRoleRange},
      {ROOM(updateMemberRole, "bob", {.memberRole = Role(-1)}), kNewRoleRange},

      {ROOM(updateChatroomInfo, {.notificationExtension = "why", .queueLevelMode = 1}, {}),
       "updateParams.announcement.has_value() || updateParams.liveUrl.has_value() || "
       "updateParams.roomName.has_value() || updateParams.serverExtension.has_value()"},
      {ROOM(updateChatroomInfo, {.roomName = "", .liveUrl = "url"}, {}),
       "!updateParams.roomName->empty()"},
      {ROOM(updateSelfMemberInfo, {}, {}),
       "updateParams.roomNick.has_value() || updateParams.roomAvatar.has_value() || "
       "updateParams.serverExtension.has_value()"},
      {ROOM(updateSelfMemberInfo, {.roomNick = ""}, {}),
       "!updateParams.roomNick.has_value() || !updateParams.roomNick->empty()"},
      {ROOM(updateChatroomLocationInfo, {.locationInfo = {1.0, 2.0, 3.0}}), kWholeLocation},
      {ROOM(updateChatroomLocationInfo, {{.x = 1.0, .y = 2.0}, 4.0}), kWholeLocation},
      {ROOM(updateChatroomTags, {}),
       "updateParams.tags.has_value() || updateParams.notifyTargetTags.has_value()"},

      {QUEUE(queueInit, 1001), "withinRange(size, 0, 1000)"},
      {QUEUE(queueOffer, {}), "!params.elementKey.empty()"},
      {QUEUE(queueOffer, {.elementKey = "k"}), "!params.elementValue.empty()"},
      {QUEUE(queueBatchUpdate, {}, true, ""), "!elements.empty()"},
      {QUEUE(queueBatchUpdate, Elements(100), true, ""), "elements.size() < 100"},
  };

  // The arguments are checked before the status.
  Instance outsider;
  for (const auto& [call, expression] : kCases) {
    // The outsider would get 190002 if its status were looked at first.
    for (Instance* who : {&alice, &outsider}) {
      call(*who);
      EXPECT_EQ(answers.Pop(), "191004 " + expression);
    }
  }

  // Whatever they had sent would have arrived before this.
  ASSERT_EQ(Send(Text("last")), "ok last");
  for (const Operation& operation : Operations()) {
    // Counts over the whole table, so a request sent in spite of a failed check is noticed.
    EXPECT_EQ(server.Count(operation.service, operation.command), 0u) << operation.Ids();
  }
}

// The first attempt gets 416 and the wait from the server. The second follows at once and must
// fail with the same text, without a request of its own.
TEST_F(V2OperationsTest, WaitAsLongAsARateLimitSays) {
  server.Answer(kV2RoomService, kKickMember, 416, Writer().U64(600000));
  for (int attempt = 0; attempt < 2; ++attempt) {
    alice.room().kickMember("bob", "", record, record);
    EXPECT_EQ(answers.Pop(), "416 36 17");
  }
  // Equal answers alone would not show that the second call stayed local; the count does.
  EXPECT_EQ(server.Count(kV2RoomService, kKickMember), 1u);
}

TEST_F(V2OperationsTest, AnswerOnTheCallbackThreadAndLogTheCall) {
  Inbox<std::thread::id> threads;
  // Takes any arguments, so it can serve as a success callback and as a failure callback.
  const auto note = [&](const auto&...) { threads.Push(std::this_thread::get_id()); };
  // With both callbacks empty the failure goes nowhere and must do no harm. The next three calls
  // cover a failed check, a success and a refusal, which makes the three thread ids taken below.
  alice.queue().queueInit(1001, {}, {});
  alice.queue().queueInit(1001, {}, note);
  alice.queue().queueInit(7, note, {});
  alice.room().setMemberTempChatBanned("nobody", 60, true, "why", {}, note);
  EXPECT_THAT(threads.Take(3), testing::Each(*alice.event_threads().begin()));

  // The last line stops after the code because the rest of the error is not pinned here.
  for (const char* line : {
           "[V2KIVChatroomServiceImpl(0)::queueInit] size: 7",
           "[V2Chatroom(0)::invokeCallback] queueInit: []",
           "[V2KIVChatroomServiceImpl(0)::setMemberTempChatBanned] accountId:nobody, "
           "tempChatBannedDuration:60, notificationEnabled:true, notificationExtension:why",
           R"([V2Chatroom(0)::invokeCallback] setMemberTempChatBanned: [{"code":114404)",
       }) {
    EXPECT_THAT(Log(), testing::HasSubstr(line));
  }
}

}  // namespace
}  // namespace kiv_test
