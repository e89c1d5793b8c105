/*
 * Feeds raw notification JSON to parseMessageAttachment and checks the attachment object that
 * comes back. Parse wraps an id and its data in the outer JSON object, passes it through
 * ParseText, casts the result to the class a test asks for and returns a copy to compare. Tests
 * that expect a null result or an exception from the parser call ParseText directly, because Parse
 * itself throws when it gets no attachment.
 */
#include "kiv/v2/notification.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "kiv/v2/message.h"
#include "kiv_chatroom/v2_impl/attachments/attachment_parser.h"
#include "kiv_chatroom/v2_impl/log_json/log_json.h"

namespace v2 {
namespace {

using testing::ElementsAre;
using Notification = V2KIVChatroomNotificationAttachment;

// The "42" given here comes back as the roomId of a parsed member, so the expected JSON in the
// entering-member test depends on it.
kstd::shared_ptr<V2KIVMessageAttachment> ParseText(const std::string& raw) {
  return parseMessageAttachment(V2KIV_MESSAGE_TYPE_NOTIFICATION, 0, raw, "42", {});
}

// Both arguments are pasted in as JSON source, not quoted or escaped. The caller thus decides
// whether the id is a number or a string: 302 gives {"id":302,"data":...}, while an id with its
// own quotes gives {"id":"302","data":...}.
template <typename Attachment = Notification>
Attachment Parse(const std::string& id, const std::string& data) {
  const std::string raw = R"({"id":)" + id + R"(,"data":)" + data + "}";
  const auto attachment = kstd::dynamic_pointer_cast<Attachment>(ParseText(raw));
  // The pointer is dereferenced below, and gtest's ASSERT macros cannot be used in a function that
  // returns a value. An exception ends the test here and shows the JSON that caused it.
  if (!attachment) throw std::runtime_error("no attachment of that class for " + raw);
  EXPECT_EQ(attachment->raw, raw);
  // The copy holds just the Attachment part of the object. A test that needs the fields of a more
  // specific class has to name that class as the template argument.
  return *attachment;
}

// The mapping is not one to one: 317, 320 and 324 share type 11, and many types share an
// attachmentType. A new id needs its own row even when it reuses both values.
TEST(V2Notification, EachIdGivesItsTypeAndClass) {
  const struct {
    int id, type, attachmentType;
  } cases[] = {
      {301, 0, 12},  {302, 1, 8},   {303, 2, 8},   {304, 3, 8},   {305, 4, 11},  {306, 5, 11},
      {312, 6, 8},   {313, 7, 8},   {314, 8, 11},  {315, 9, 11},  {316, 10, 8},  {317, 11, 10},
      {318, 12, 11}, {319, 13, 11}, {320, 11, 10}, {321, 14, 11}, {322, 15, 11}, {323, 16, 9},
      {324, 11, 10}, {325, 17, 8},  {326, 18, 13},
  };
  for (const auto& test : cases) {
    // The id has to work as a JSON number and as a quoted number, so 301 and "301" must give the
    // same result.
    for (const std::string& id : {std::to_string(test.id), '"' + std::to_string(test.id) + '"'}) {
      const Notification notification = Parse(id, R"({"operator":"a"})");
      EXPECT_EQ(notification.type, test.type) << id;
      EXPECT_EQ(notification.attachmentType, test.attachmentType) << id;
    }
  }
}

TEST(V2Notification, WhatIsNotKnownGivesNoAttachment) {
  // A null pointer is expected for each of these, not an exception, which would fail the test. An
  // empty data object counts as no data. The last id is 2^32 + 301, so a reader that cut it to 32
  // bits would take it for 301 and wrongly return an attachment.
  for (const char* raw :
       {"", "[]", "{}", R"({"id":301})", R"({"id":301,"data":null})", R"({"id":301,"data":{}})",
        R"({"data":{"a":1}})", R"({"id":309,"data":{"a":1}})", R"({"id":327,"data":{"a":1}})",
        R"({"id":4294967597,"data":{"a":1}})"}) {
    EXPECT_FALSE(ParseText(raw)) << raw;
  }
}

TEST(V2Notification, AMemberOfTheWrongKindThrows) {
  // Unlike missing or null data, data of the wrong JSON kind is an error that reaches the caller.
  // Numbers in quotes are accepted elsewhere, but "yes" cannot be read as the value of valid.
  for (const std::string data : {R"({"operator":1})", R"({"target":[1]})", R"({"member":[]})",
                                 R"({"member":{"valid":"yes"}})", R"("text")"}) {
    EXPECT_THROW(ParseText(R"({"id":302,"data":)" + data + "}"), std::exception) << data;
  }
}

TEST(V2Notification, ReadsTheCommonFieldsAndTheRoomChange) {
  const Notification full = Parse(
      "312",
      R"({"target":["a","b"],"tarNick":["A"],"targetTag":"t","operator":"o","opeNick":"O",)"
      R"("ext":"e","tags":["x"],"roomInfo":{"roomName":"n","extension":"","queueLevel":"4294967295"}})");
  EXPECT_THAT(full.targetIds, ElementsAre("a", "b"));
  EXPECT_THAT(full.targetNicks, ElementsAre("A"));
  EXPECT_THAT(full.tags, ElementsAre("x"));
  EXPECT_EQ(full.targetTag, "t");
  EXPECT_EQ(full.operatorId, "o");
  EXPECT_EQ(full.operatorNick, "O");
  EXPECT_EQ(full.notificationExtension, "e");
  // The room's JSON name "extension" turns up as serverExtension, and the notification settings,
  // which the input leaves out, show their defaults: enabled, with an empty extension.
  EXPECT_EQ(toJsonString(full.roomInfo),
            R"({"roomName":"n","serverExtension":"","notificationEnabled":true,)"
            R"("notificationExtension":""})");
  // The JSON text above has no queue level, so the field is checked by itself. The assertion stops
  // the test before an unset value is dereferenced, and the number is the largest that fits in 32
  // unsigned bits.
  ASSERT_TRUE(full.roomInfo->queueLevelMode);
  EXPECT_EQ(*full.roomInfo->queueLevelMode, 4294967295u);

  // An empty targetTag leaves the field unset, just as a missing member or roomInfo does, whereas
  // a missing ext still compares equal to an empty text.
  const Notification bare = Parse("302", R"({"targetTag":""})");
  EXPECT_EQ(bare.notificationExtension, "");
  EXPECT_FALSE(bare.targetTag || bare.member || bare.roomInfo);
}

TEST(V2Notification, AnEnteringMemberBringsItsBans) {
  // The input mixes plain and quoted numbers on purpose. Its tags and onlineList are strings that
  // contain JSON themselves, so they have to be parsed a second time.
  const auto entry = Parse<V2KIVChatroomMemberEnterNotificationAttachment>(
      "301", R"({"member":{"accountId":"a","avatar":"v","blockList":2,"enterTime":"11","ext":"e",)"
             R"("memberLevel":"3","muteTtl":30,"tempChatBanned":0,"chatBanned":"1","nick":"n",)"
             R"("onlineStat":1,"memberRole":"2","updateTime":12,"valid":1,"notifyTargetTags":"t",)"
             R"("tags":"[\"x\"]","onlineList":"[{\"room_nick\":\"r\",\"client_type\":\"4\",)"
             R"(\"enter_time\":13}]"}})");
  // The ban state of the member is repeated on the attachment itself. The duration of 30 comes
  // from muteTtl and is kept although tempChatBanned is 0.
  EXPECT_TRUE(entry.chatBanned);
  EXPECT_FALSE(entry.tempChatBanned);
  EXPECT_EQ(entry.tempChatBannedDuration, 30);
  EXPECT_EQ(
      toJsonString(entry.member),
      R"({"roomId":"42","accountId":"a","memberRole":2,"memberLevel":3,"roomNick":"n",)"
      R"("roomAvatar":"v","serverExtension":"e","isOnline":true,"blocked":true,)"
      R"("chatBanned":true,"tempChatBanned":false,"tempChatBannedDuration":30,"tags":["x"],)"
      R"("notifyTargetTags":"t","enterTime":11,"updateTime":12,"valid":true,"multiEnterInfo":)"
      R"([{"roomNick":"r","roomAvatar":"","enterTime":13,"clientType":4}]})");

  // Bad inner JSON does not throw as a wrong outer member does. The unfinished "[" and the "{}"
  // that is no array both end as empty lists, and the member is still there.
  const Notification broken = Parse("301", R"({"member":{"tags":"[","onlineList":"{}"}})");
  EXPECT_TRUE(broken.member->tags.empty() && broken.member->multiEnterInfo.empty());
}

TEST(V2Notification, ABanTellsWhetherItIsImposedOrLifted) {
  const struct {
    int id;
    bool banned, tempBanned;
    int duration;
  } cases[] = {
      {305, true, false, 0},   {306, false, false, 0},   {318, true, false, 0},
      {319, false, false, 0},  {314, false, true, 600},  {315, false, false, 600},
      {321, false, true, 600}, {322, false, false, 600},
  };
  // The same muteDuration goes to each id, so the table shows where it is used. The temporary bans
  // 314 and 321 and their lifting, 315 and 322, report 600, while the other four ids leave the
  // duration at 0.
  for (const auto& test : cases) {
    const auto ban = Parse<V2KIVChatroomChatBannedNotificationAttachment>(
        std::to_string(test.id), R"({"muteDuration":"600"})");
    EXPECT_EQ(ban.chatBanned, test.banned) << test.id;
    EXPECT_EQ(ban.tempChatBanned, test.tempBanned) << test.id;
    EXPECT_EQ(ban.tempChatBannedDuration, test.duration) << test.id;
  }
}

TEST(V2Notification, ReadsARevokedMessageAndAChangedRole) {
  const auto revoke = Parse<V2KIVChatroomMessageRevokeNotificationAttachment>(
      "323", R"({"msgId":"m","msgTime":"1700000000000"})");
  EXPECT_EQ(revoke.messageClientId, "m");
  // This value needs more than 32 bits, so it also checks that the quoted time is read at full
  // width.
  EXPECT_EQ(revoke.messageTime, 1700000000000);

  const auto update = Parse<V2KIVChatroomMemberRoleUpdateAttachment>(
      "326", R"({"previousRole":3,"member":{"accountId":"a","memberRole":2}})");
  // The old role stands beside the member in the data, and the new one is the member's own
  // memberRole.
  EXPECT_EQ(update.previousRole, 3);
  EXPECT_EQ(update.currentMember.accountId, "a");
  EXPECT_EQ(update.currentMember.memberRole, 2);
}

}  // namespace
}  // namespace v2
