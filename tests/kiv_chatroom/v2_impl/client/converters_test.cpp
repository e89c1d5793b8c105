/*
 * Checks the readers that turn records of numbered text tags into rooms, members, messages and
 * delivery settings, along with JSON and result code helpers. Values are mostly compared through
 * the JSON that the log shows, so these tests rest on toJsonString as well as on the reader.
 * Sparse records show the defaults, and fuller ones, partly malformed, show how the texts are
 * parsed. Two message tests look past the log, at the storage of the texts and at which attachment
 * object survives.
 */
#include "kiv_chatroom/v2_impl/protocol/converters.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "kiv_chatroom/v2_impl/attachments/attachment_parser.h"
#include "kiv_chatroom/v2_impl/log_json/log_json.h"
#include "kiv_chatroom/v2_impl/protocol/protocol_json.h"
#include "kiv_chatroom/v2_impl/protocol/router.h"

namespace v2 {
namespace {

using base::core::Property;
using nlohmann::json;
using testing::StrEq;
using testing::ThrowsMessage;

// Compares the fields that `expected` names, as the log shows them. Null stands for an absent one.
template <typename Value>
void ExpectFields(const Value& value, const char* expected) {
  const json actual = json::parse(toJsonString(value));
  const json fields = json::parse(expected);
  // Loops over the outer names alone, so a nested object such as messageConfig must match whole,
  // while an outer field that is not named goes unchecked.
  for (const auto& [name, field] : fields.items()) {
    EXPECT_EQ(actual.value(name, json()), field) << name;
  }
}

V2KIVChatroomMessage Message(const Property& record) {
  return propertyToChatroomMessage(record, nullptr, /*live=*/false);
}

TEST(ConvertersTest, ReadsARoom) {
  ExpectFields(propertyToChatroomInfo({}), R"({"isValidRoom":true,"chatBanned":false})");
  // Numbers are read from the start of the text: "12abc" counts 12 users, and "01" turns the ban
  // on. Tag 9 at "2" makes the room invalid, though a room without that tag is valid.
  ExpectFields(propertyToChatroomInfo({{1, "7"},
                                       {3, "n"},
                                       {4, "a"},
                                       {5, "u"},
                                       {9, "2"},
                                       {12, "e"},
                                       {16, "-1"},
                                       {100, "c"},
                                       {101, "12abc"},
                                       {102, "01"}}),
               R"({"roomId":"7","roomName":"n","announcement":"a","liveUrl":"u","isValidRoom":false,
                   "serverExtension":"e","queueLevelMode":-1,"creatorAccountId":"c",
                   "onlineUserCount":12,"chatBanned":true})");
}

TEST(ConvertersTest, ReadsAMember) {
  // Tag 18 is JSON but no list, and tag 20 is no JSON; both give an empty list instead of an
  // exception. A missing nick is null, whereas the empty one below is "".
  ExpectFields(propertyToChatroomMember({{18, "{}"}, {20, "no JSON"}}),
               R"({"isOnline":true,"valid":true,"memberLevel":null,"roomNick":null,"tags":[],
                   "multiEnterInfo":[]})");
  // Flags need a number: "1" sets blocked, but "true" leaves chatBanned off. 5000000000 exceeds 32
  // bits and must come through whole; the log shows it as a string.
  ExpectFields(
      propertyToChatroomMember({{1, "7"},
                                {2, "bob"},
                                {3, "2"},
                                {4, "3"},
                                {5, ""},
                                {6, "v"},
                                {7, "e"},
                                {8, "0"},
                                {10, "5000000000"},
                                {12, "1"},
                                {13, "true"},
                                {14, "0"},
                                {15, "15"},
                                {16, "1"},
                                {17, "17"},
                                {18, R"(["a","b"])"},
                                {19, "t"},
                                {20, R"([{"room_nick":"a","client_type":4,"enter_time":7}])"}}),
      R"({"roomId":"7","accountId":"bob","memberRole":2,"memberLevel":3,"roomNick":"",
          "roomAvatar":"v","serverExtension":"e","isOnline":false,"enterTime":"5000000000",
          "blocked":true,"chatBanned":false,"valid":false,"updateTime":15,"tempChatBanned":true,
          "tempChatBannedDuration":17,"tags":["a","b"],"notifyTargetTags":"t",
          "multiEnterInfo":[{"roomNick":"a","roomAvatar":"","enterTime":7,"clientType":4}]})");
}

TEST(ConvertersTest, ReadsAMessage) {
  // Without tag 2 the text comes from tag 3, and 13 is ignored; with type 100 below it is the
  // reverse. A missing serverExtension is "", a missing callbackExtension null.
  ExpectFields(Message({{3, "hi"}, {13, "ho"}}),
               R"({"text":"hi","serverExtension":"","callbackExtension":null,"locationInfo":null,
                   "messageConfig":{"historyEnabled":true,"highPriority":false},
                   "antispamConfig":{"antispamEnabled":false},"routeConfig":{"routeEnabled":true}})");
  // A coordinate that is no number, such as "west", counts as 0.0, and so does a missing one. With
  // no coordinate in the record, locationInfo is null, as above.
  ExpectFields(
      Message({{1, "id"},    {2, "100"},  {3, "raw"},  {4, "e"},    {6, "6"},   {7, "n"},
               {8, "v"},     {9, "x"},    {11, "c"},   {12, "1"},   {13, "ho"}, {14, "b"},
               {16, "1"},    {20, "20"},  {21, "bob"}, {22, "7"},   {23, "4"},  {25, "1"},
               {27, "cb"},   {28, "9"},   {29, "ch"},  {30, "env"}, {31, "t"},  {32, "ae"},
               {34, "west"}, {35, "2.5"}, {100, "0"}}),
      R"({"messageClientId":"id","messageType":100,"subType":9,"text":"ho","serverExtension":"e",
          "createTime":20,"senderId":"bob","roomId":"7","senderClientType":4,
          "callbackExtension":"cb","notifyTargetTags":"t",
          "userInfoConfig":{"userInfoTimestamp":6,"senderNick":"n","senderAvatar":"v",
                            "senderExtension":"x"},
          "messageConfig":{"historyEnabled":false,"highPriority":true},
          "antispamConfig":{"antispamEnabled":true,"antispamBusinessId":"b",
                            "antispamCustomMessage":"c","antispamCheating":"ch",
                            "antispamExtension":"ae"},
          "routeConfig":{"routeEnabled":false,"routeEnvironment":"env"},
          "locationInfo":{"x":0.0,"y":2.5,"z":0.0}})");
}

// A text is made in its place, but it looks as if it had been assigned to a new string.
TEST(ConvertersTest, MakesEachTextAsAssigningItWould) {
  const std::string longText(40, 'x');
  const V2KIVChatroomMessage message =
      Message({{1, "id"}, {3, longText}, {4, ""}, {7, std::string("a\0b", 3)}, {30, "env"}});
  const auto expectAssigned = [](const kstd::string& made, const std::string& text) {
    kstd::string assigned;
    assigned = text;
    EXPECT_EQ(made.view(), assigned.view()) << text;
    EXPECT_EQ(made.capacity(), assigned.capacity()) << text;
    EXPECT_EQ(made.growth_step(), assigned.growth_step()) << text;
    EXPECT_NE(made.data(), nullptr) << text;
  };
  expectAssigned(message.messageClientId, "id");
  expectAssigned(message.text, longText);
  expectAssigned(*message.serverExtension, "");
  expectAssigned(message.userInfoConfig.senderNick, std::string("a\0b", 3));
  expectAssigned(*message.routeConfig.routeEnvironment, "env");
  // The record has no tags for these, yet their strings must be like ones assigned "".
  // callbackExtension is unset, but value() still hands out the string inside it, where
  // std::optional would throw.
  for (const kstd::string* absent :
       {&message.senderId, &message.roomId, &message.notifyTargetTags,
        &message.userInfoConfig.senderAvatar, &message.callbackExtension.value()}) {
    expectAssigned(*absent, "");
  }
  EXPECT_FALSE(message.callbackExtension.has_value());
}

// A plain attachment that the record alone holds takes the words of a text or a tip; what a new
// record would get is otherwise made anew, and an attachment held elsewhere stays as it was.
TEST(ConvertersTest, WritesTheWordsIntoAPlainAttachmentOfTheRecordsOwn) {
  // Reads into a message that already holds an attachment; the result must look just like one read
  // into a new message. The message dies on return, which leaves the caller as the sole holder of
  // what it gets.
  const auto readInto = [](const Property& record, kstd::shared_ptr<V2KIVMessageAttachment> held) {
    V2KIVChatroomMessage message;
    message.attachment = std::move(held);
    readChatroomMessage(record, nullptr, /*live=*/false, message);
    EXPECT_EQ(toJsonString(message), toJsonString(Message(record)));
    return message.attachment;
  };
  const Property text{{2, "0"}, {3, "words"}};
  const Property tip{{2, "10"}, {3, "tip"}};
  const Property image{{2, "1"}, {3, R"({"url":"u","name":"n"})"}};

  auto own = kstd::make_shared<V2KIVMessageAttachment>();
  // Identifies the object after the move. The move matters: with a second holder the record would
  // not own the attachment alone, and a new one would be made.
  V2KIVMessageAttachment* const ownObject = own.get();
  const auto kept = readInto(text, std::move(own));
  EXPECT_EQ(kept.get(), ownObject);
  EXPECT_EQ(kept->raw, "words");
  auto again = readInto(tip, readInto(text, kstd::make_shared<V2KIVMessageAttachment>()));
  EXPECT_EQ(again->raw, "tip");

  // This variable stays a second holder during the call, so the words must go into a new
  // attachment.
  const auto shared = MakeMessageAttachment(kstd::string("kept"));
  EXPECT_NE(readInto(text, shared), shared);
  EXPECT_EQ(shared->raw, "kept");
  // Held alone, but of a derived type, so it does not count as plain and is replaced. The spare
  // below is plain, but an image needs an attachment of another type.
  kstd::shared_ptr<V2KIVMessageAttachment> file = kstd::make_shared<V2KIVMessageFileAttachment>();
  V2KIVMessageAttachment* const fileObject = file.get();
  EXPECT_NE(readInto(text, std::move(file)).get(), fileObject);
  auto spare = kstd::make_shared<V2KIVMessageAttachment>();
  V2KIVMessageAttachment* const spareObject = spare.get();
  const auto read = readInto(image, std::move(spare));
  EXPECT_NE(read.get(), spareObject);
  EXPECT_EQ(read->attachmentType, V2KIV_MESSAGE_ATTACHMENT_TYPE_IMAGE);
}

TEST(ConvertersTest, ReadsContentDeliverySettings) {
  // Empty pieces between the bars are dropped: "a||b|" gives a and b. The key is checked apart,
  // because the log masks it.
  const V2KIVChatroomCdnInfo info = propertyToChatroomCdnInfo(
      {{1, "1"}, {2, "a||b|"}, {3, "3"}, {4, "4"}, {5, "5"}, {6, "key"}, {7, "7"}});
  ExpectFields(info, R"({"enabled":true,"cdnUrls":["a","b"],"timestamp":3,"pollingInterval":4,
                         "decryptType":5,"pollingTimeout":7})");
  EXPECT_TRUE(info.decryptKey == "key");
}

TEST(ConvertersTest, ALyingCountCostsNoMemory) {
  // The announced number of members has no data behind it, so reading must end in an exception.
  // The length is passed because a view made from the pointer alone would stop before the zero
  // byte.
  const kbase::Unpack body(std::string_view("\xff\xff\xff\x7f\x00", 5));
  EXPECT_THROW(popPropertyList(body, propertyToChatroomMember), std::exception);
}

TEST(ProtocolJsonTest, SaysWhatIsWrongWithAMembersTags) {
  EXPECT_THAT([] { readMemberTags(R"(["a",1])"); },
              ThrowsMessage<std::runtime_error>(StrEq("type unmatch[[1].]")));
  EXPECT_THAT([] { readMemberTags("[x]"); },
              ThrowsMessage<std::runtime_error>(
                  StrEq("Parse json string fail. err=Invalid value.. offset=x]")));
  // A parser that recursed once per bracket could run out of stack here instead of throwing.
  EXPECT_THROW(readMemberTags(std::string(1'000'000, '[')), std::runtime_error);
}

TEST(ProtocolJsonTest, MakesATagMapOfAnObject) {
  // -1 is written as an unsigned 64-bit number, 2^64 - 1, and 1.5 with six decimals. true is left
  // out, so 9 has no entry. A key is read as a leading number: " 10th" gives 10, while "x" below
  // throws.
  EXPECT_EQ(jsonToProperty(json::parse(R"({"7":-1,"8":1.5,"9":true," 10th":"x"})")),
            (Property{{7, "18446744073709551615"}, {8, "1.500000"}, {10, "x"}}));
  EXPECT_TRUE(jsonToProperty(json::parse("[1]")).empty());
  EXPECT_THROW(jsonToProperty(json::parse(R"({"x":1})")), std::invalid_argument);
}

TEST(ResultCodeTest, RestoresTheSixDigitCodesOfNewerServicesOnly) {
  // The first row shows the arithmetic: 1838 = 3 x 512 + 302 becomes 99 + 3 = 102, followed by
  // 302. 19967 = 38 x 512 + 511 gives 137 in the same way, and 19999 and 20100, both 39 x 512 and
  // a rest, give 137 too. Service 25 keeps its code, and so does service 36 at 1000, 20000 and
  // 20099.
  const struct {
    uint8_t service;
    uint32_t sent, meant;
  } kCases[] = {{36, 1838, 102302}, {36, 7572, 113404}, {26, 4910, 108302},  {25, 4910, 4910},
                {36, 1000, 1000},   {36, 1001, 100489}, {36, 19967, 137511}, {36, 19999, 137031},
                {36, 20000, 20000}, {36, 20099, 20099}, {36, 20100, 137132}};
  for (auto [service, code, meant] : kCases) {
    translateResultCode(service, code);
    EXPECT_EQ(code, meant);
  }
}

}  // namespace
}  // namespace v2
