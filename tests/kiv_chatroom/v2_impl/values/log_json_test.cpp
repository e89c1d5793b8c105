/*
 * Pins the JSON text that values, records and attachments are given for the log. JsonWriter builds
 * the text piece by piece, toJsonString returns all of it, and toLogString returns its first 128
 * bytes with dots after them when there is more. The writer may stop early once it has a given
 * number of bytes, which is sound only if the short text is a true start of the whole one. The
 * expected texts spell out names, order and defaults, so a change to any of these in a record has
 * to be made here as well. Secrets are replaced by a mask on the way.
 */
#include "kiv_chatroom/v2_impl/log_json/log_json.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "kiv/v2/notification.h"
#include "kiv_chatroom/v2_impl/utilities/errors.h"

namespace v2 {
namespace {

using testing::EndsWith;
using testing::HasSubstr;
using testing::Not;

// Hands the attachment over through a pointer to its base class, as a message holds it, so the
// writer has to find the real class by itself.
template <typename Attachment>
std::string AttachmentJson(const Attachment& attachment) {
  return toJsonString(
      kstd::shared_ptr<V2KIVMessageAttachment>(kstd::make_shared<Attachment>(attachment)));
}

TEST(V2LogJson, WritesEachKindOfValueInItsForm) {
  EXPECT_EQ(toJsonString(kstd::string("\"\\\n\x1f中")), R"("\"\\\n\u001F中")");
  // An integer that needs more than 32 bits is written as a text, so the form depends on the value
  // and not on its type: 4294967295 stays a number and 4294967296 gets quotes.
  EXPECT_EQ(toJsonString(std::vector<uint64_t>{4294967295, 4294967296}),
            R"([4294967295,"4294967296"])");
  // Whole doubles keep a ".0". NaN and the infinities are written bare, which strict JSON parsers
  // refuse, so this text is meant for reading.
  EXPECT_EQ(toJsonString(std::vector<double>{0, 1.5, NAN, -INFINITY}), "[0.0,1.5,NaN,-Infinity]");
  // A member without a value, here x, is left out instead of being written as null.
  EXPECT_EQ(toJsonString(V2KIVLocationInfo{.y = 2.0}), R"({"y":2.0})");
  EXPECT_EQ(toJsonString(V2KIVChatroomKickedInfo{-1}),
            R"({"kickedReason":-1,"serverExtension":""})");
  EXPECT_EQ(toJsonString(makeError(12345)), R"({"code":12345,"desc":"","detail":{}})");
  EXPECT_EQ(toJsonString(makeAssertionError("!elements.empty()")),
            R"j({"code":191004,"desc":"invalid parameter",)j"
            R"j("detail":{"api assert expression":"!elements.empty()"}})j");
}

// Texts are looked at eight bytes at a time, so each byte that needs an escape is tried at every
// place of a word and of the tail, beside bytes that need none.
TEST(V2LogJson, EscapesEachByteThatNeedsItWhereverItLies) {
  // A plain byte-by-byte escape that serves as the reference for the writer's faster one. Bytes
  // from 0x80 up pass through unchanged, so UTF-8 text stays readable.
  const auto escaped = [](std::string_view text) {
    std::string json = "\"";
    for (const char c : text) {
      const auto byte = static_cast<unsigned char>(c);
      if (c == '"' || c == '\\') {
        json += {'\\', c};
      } else if (c == '\n') {
        json += "\\n";
      } else if (c == '\t') {
        json += "\\t";
      } else if (c == '\r') {
        json += "\\r";
      } else if (c == '\b') {
        json += "\\b";
      } else if (c == '\f') {
        json += "\\f";
      } else if (byte < 0x20) {
        json += "\\u00";
        json += "0123456789ABCDEF"[byte >> 4];
        json += "0123456789ABCDEF"[byte & 15];
      } else {
        json += c;
      }
    }
    return json + '"';
  };
  // The zero byte is included because texts are handled by length; it must be escaped and must not
  // end the text.
  for (const char special : {'"', '\\', '\n', '\x00', '\x01', '\x1f', '\t'}) {
    // 19 bytes make two whole words and a tail of three, so the special byte visits both words and
    // the tail.
    for (size_t length = 1; length <= 19; ++length) {
      for (size_t at = 0; at < length; ++at) {
        std::string text(length, 'a');
        // The neighbours sit close to the limits that a test of eight bytes at once could get
        // wrong: the blank is just above the control bytes, '!' is just below the quote, and
        // others have the high bit set.
        for (size_t i = 0; i < length; ++i) text[i] = "a \x7f\x80\xe4\xb8\xadZ!~"[i % 10];
        text[at] = special;
        JsonWriter writer;
        // An empty name writes the value alone, as is needed outside an object.
        writer.writeString({}, text);
        ASSERT_EQ(writer.text(), escaped(text)) << "length " << length << ", at " << at;
      }
    }
  }
  // A text that needs no escape is copied whole, as a name and as a value.
  for (const std::string_view plain :
       {" !#~\x7f", "\xe4\xb8\xad\xe6\x96\x87 and more than eight"}) {
    JsonWriter writer;
    writer.startObject();
    writer.writeString(plain, plain);
    writer.writeString("empty", "");
    writer.endObject();
    EXPECT_EQ(writer.text(), "{" + escaped(plain) + ":" + escaped(plain) + R"(,"empty":""})");
  }
}

TEST(V2LogJson, FlagsLeaveOutNullOrFlattenAMember) {
  const kstd::vector<kstd::string> noTexts;
  JsonWriter writer;
  writer.startObject();
  // Skipping goes before null when both flags are set, and the result false says that nothing was
  // written. A null does count as written, so the next call returns true.
  EXPECT_FALSE(writer.writeString("a", "", {.skipWhenEmpty = true, .nullWhenEmpty = true}));
  EXPECT_TRUE(writer.writeString("b", "", {.nullWhenEmpty = true}));
  writer.write("c", noTexts, {.skipWhenEmpty = true});
  writer.write("d", noTexts, {.nullWhenEmpty = true});
  // Flattening puts the members of the record straight into the open object, so the name "e" does
  // not appear.
  writer.write("e", V2KIVLocationInfo{.x = 1.0}, {.flatten = true});
  writer.endObject();
  EXPECT_EQ(writer.text(), R"({"b":null,"d":null,"x":1.0})");
  // The only object is already closed, and closing one more throws instead of spoiling the text.
  EXPECT_THROW(writer.endObject(), std::runtime_error);
}

TEST(V2LogJson, TheLogTextIsTheStartOfTheWholeText) {
  // With its quotes this text is exactly 128 bytes long and stays whole. One more x makes 129, so
  // the closing quote is cut off and the dots follow.
  EXPECT_EQ(toLogString(std::string(126, 'x')), '"' + std::string(126, 'x') + '"');
  EXPECT_EQ(toLogString(std::string(127, 'x')), '"' + std::string(127, 'x') + "...");

  // The cut falls on every kind of token in turn.
  kstd::vector<V2KIVChatroomMessage> messages = {{}, {}};
  for (size_t length = 0; length < 200; ++length) {
    // Each newline takes two bytes once escaped. 21 bytes come before the id, which leaves 107 up
    // to the cut, so with odd lengths from 55 on the cut falls between a backslash and its n.
    messages[0].messageClientId = std::string(length, length % 2 ? '\n' : 'x');
    EXPECT_EQ(toLogString(messages), toJsonString(messages).substr(0, 128) + "...");
  }

  // A writer with a limit writes the start of the whole text, up to the limit and a little beyond,
  // wherever that falls: in a text, a nested record, a list or an attachment.
  V2KIVChatroomMessage message;
  message.messageClientId = "id";
  message.attachment = kstd::make_shared<V2KIVMessageImageAttachment>();
  message.serverExtension = "ext";
  const std::string whole = toJsonString(message);
  // The last limit equals the length of the whole text, where nothing may be missing.
  for (size_t limit = 0; limit <= whole.size(); ++limit) {
    JsonWriter writer(limit);
    writer.write({}, message);
    const std::string text = writer.text();
    ASSERT_EQ(text.substr(0, limit), whole.substr(0, limit)) << "limit " << limit;
    // A text no longer than the limit must be complete. This lets a caller tell from the length
    // alone whether something may have been left out.
    ASSERT_TRUE(text.size() > limit || text == whole) << "limit " << limit;
  }
}

TEST(V2LogJson, WritesAMemberAndAMessageWithoutWhatIsAbsent) {
  EXPECT_EQ(toJsonString(V2KIVChatroomMember()),
            R"({"roomId":"","accountId":"","memberRole":0,"isOnline":true,"blocked":false,)"
            R"("chatBanned":false,"tempChatBanned":false,"tempChatBannedDuration":0,"tags":[],)"
            R"("notifyTargetTags":"","enterTime":0,"updateTime":0,"valid":true,)"
            R"("multiEnterInfo":[]})");
  // Members that hold no value, such as the attachment and the server extension, do not appear.
  // The creation time has quotes because it exceeds 32 bits, while times of 0 in the other records
  // are plain numbers.
  EXPECT_EQ(toJsonString(V2KIVChatroomMessage{.createTime = 1700000000000}),
            R"({"messageClientId":"","senderClientType":0,"createTime":"1700000000000",)"
            R"("senderId":"","roomId":"","isSelf":false,"attachmentUploadState":0,)"
            R"("sendingState":0,"messageType":0,"subType":0,"text":"",)"
            R"("routeConfig":{"routeEnabled":true},"antispamConfig":{"antispamEnabled":true},)"
            R"("notifyTargetTags":"","messageConfig":{"historyEnabled":true,"highPriority":false},)"
            R"("userInfoConfig":{"userInfoTimestamp":0,"senderNick":"","senderAvatar":"",)"
            R"("senderExtension":""}})");
}

TEST(V2LogJson, WritesTheDefaultsOfEnteringAndOfARoom) {
  // The providers are functions and cannot be written, so a boolean tells whether one is set.
  EXPECT_EQ(toJsonString(V2KIVChatroomEnterParams()),
            R"({"accountId":"","token":"","timeout":60000,"loginOption":{"authType":0,)"
            R"("tokenProvider":false,"loginExtensionProvider":false,)"
            R"("routeConfig":{"routeEnabled":true}},"anonymousMode":false,"linkProvider":false,)"
            R"("tagConfig":{"tags":[],"notifyTargetTags":""},)"
            R"("antispamConfig":{"antispamBusinessId":""}})");
  EXPECT_EQ(toJsonString(V2KIVChatroomInfo()),
            R"({"roomId":"","roomName":"","announcement":"","liveUrl":"","isValidRoom":true,)"
            R"("serverExtension":"","queueLevelMode":0,"creatorAccountId":"","onlineUserCount":0,)"
            R"("chatBanned":false})");
}

TEST(V2LogJson, AnAttachmentIsWrittenAsTheClassThatItsTypeNames) {
  EXPECT_EQ(AttachmentJson(V2KIVMessageVideoAttachment()),
            R"({"raw":"","attachmentType":3,"size":0,"md5":"","url":"","name":"","path":"",)"
            R"("ext":"","sceneName":"kiv_default_im","uploadState":0,"duration":0,"width":0,)"
            R"("height":0})");
  EXPECT_EQ(AttachmentJson(V2KIVChatroomMemberEnterNotificationAttachment()),
            R"({"raw":"","attachmentType":12,"type":0,"targetIds":[],"targetNicks":[],)"
            R"("operatorId":"","operatorNick":"","tags":[],"chatBanned":false,)"
            R"("tempChatBanned":false,"tempChatBannedDuration":0})");

  V2KIVMessageTeamNotificationAttachment team;
  // Only the member that was set is written, so the log shows what an update changed and not the
  // rest of the team.
  team.updatedTeamInfo = V2KIVUpdatedTeamInfo{.memberLimit = 5u};
  V2KIVMessageCallAttachment call;
  // The map becomes a list of objects that name the account and the duration, instead of an object
  // with accounts as keys.
  call.durations = {{"a", 3}};
  const std::pair<std::string, const char*> endings[] = {
      {AttachmentJson(V2KIVMessageFileAttachment()), R"("uploadState":0})"},
      {AttachmentJson(V2KIVMessageImageAttachment()), R"("uploadState":0,"width":0,"height":0})"},
      {AttachmentJson(V2KIVMessageAudioAttachment()), R"("uploadState":0,"duration":0})"},
      {AttachmentJson(V2KIVMessageLocationAttachment()), R"("longitude":0.0,"address":""})"},
      {AttachmentJson(team), R"("updatedTeamInfo":{"memberLimit":5}})"},
      {AttachmentJson(call), R"("durations":[{"accountId":"a","duration":3}]})"},
      {AttachmentJson(V2KIVChatroomNotificationAttachment()), R"("tags":[]})"},
      {AttachmentJson(V2KIVChatroomMessageRevokeNotificationAttachment()), R"("messageTime":0})"},
      {AttachmentJson(V2KIVChatroomQueueNotificationAttachment()), R"("queueChangeType":0})"},
      {AttachmentJson(V2KIVChatroomChatBannedNotificationAttachment()), R"(Duration":0})"},
      {AttachmentJson(V2KIVChatroomMemberRoleUpdateAttachment()), R"("multiEnterInfo":[]}})"},
  };
  for (const auto& [json, ending] : endings) EXPECT_THAT(json, EndsWith(ending));

  V2KIVChatroomMessage message;
  message.attachment = kstd::make_shared<V2KIVMessageFileAttachment>();
  // The type now names a class that the object does not have. The attachment is left out of the
  // message, as its fields could not be read as those of an image.
  message.attachment->attachmentType = V2KIV_MESSAGE_ATTACHMENT_TYPE_IMAGE;
  EXPECT_THAT(toJsonString(message), Not(HasSubstr(R"("attachment")")));
  // For this type only the fields of the base class are written, which any attachment has, so the
  // mismatch does no harm.
  message.attachment->attachmentType = static_cast<V2KIVMessageAttachmentType>(14);
  EXPECT_THAT(toJsonString(message), HasSubstr(R"("attachment":{"raw":"","attachmentType":14},)"));
}

TEST(V2LogJson, WritesTheDefaultsOfTheInitOption) {
  // The private server option has no value by default and is therefore absent. Empty secrets
  // appear as empty texts and not as the mask, so the log still shows whether one was set.
  EXPECT_EQ(
      WriteInitOptionJson({}),
      R"({"appkey":"","appDataPath":"","basicOption":{"useHttps":true,"useHttpdns":true,)"
      R"("enableCloudConversation":false,"enableCloudFriendAddApplication":false,)"
      R"("enableCloudTeamJoinActionInfo":false,"enableConversationIncrementalSyncNotify":false,)"
      R"("customClientType":0,"customTag":"","logMaxSize":52428800,"logReserveDays":30,)"
      R"("sdkLogLevel":5,"disableAppNap":true,"enableOrvex":true,)"
      R"("reduceUnreadOnMessageRecall":false,"conversationSnapshot":true,"sdkType":0,)"
      R"("logCallback":false},"linkOption":{"linkTimeout":5000,"protocolTimeout":30000,)"
      R"("handShakeType":0,"asymmetricEncryptionAlgorithm":1,"symmetricEncryptionAlgorithm":1,)"
      R"("linkArrangementRules":[],"tlsOption":{"sslConnection":true,"allowSelfSignedCert":false,)"
      R"("skipHostCertCheck":false}},"databaseOption":{"encryptionKey":"","enableBackup":true,)"
      R"("enableRestore":false,"backupFolder":"","sqlcipherVersion":4,)"
      R"("backupIntervalTimeInSeconds":0},"fcsOption":{"fcsAuthType":0,"customAuthRefer":"",)"
      R"("customAuthUA":"","sslVerify":true}})");
}

TEST(V2LogJson, ShowsNoSecret) {
  V2KIVInitOption option;
  // All the secrets share one word, so a single search finds whichever of them gets through, and
  // the digit tells which one it was.
  option.appkey = "hush 1";
  option.databaseOption.encryptionKey = "hush 2";
  option.privateServerOption.emplace().asymmetricEncryptionKeyA = "hush 3";
  option.privateServerOption->asymmetricEncryptionKeyB = "hush 4";
  V2KIVChatroomEnterParams params{.token = "hush 5"};
  // A provider can hand out a token as well, so neither its result nor anything but its presence
  // may be written.
  params.loginOption.tokenProvider = [](auto, auto) { return "hush 6"; };

  const std::string text = WriteInitOptionJson(option) + toJsonString(params) +
                           toJsonString(V2KIVChatroomCdnInfo{.decryptKey = "hush 7"});
  EXPECT_THAT(text, Not(HasSubstr("hush")));
  // The names must still be there with the mask as their value; without this check, leaving the
  // members out altogether would pass too.
  for (const std::string key : {"appkey", "encryptionKey", "asymmetricEncryptionKeyA",
                                "asymmetricEncryptionKeyB", "token", "decryptKey"}) {
    EXPECT_THAT(text, HasSubstr('"' + key + R"(":"***")"));
  }
  EXPECT_THAT(text, HasSubstr(R"("tokenProvider":true,"loginExtensionProvider":false)"));
}

}  // namespace
}  // namespace v2
