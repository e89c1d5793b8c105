/*
 * Checks the messages that the creator makes before they are sent: their ids and times, the
 * attachments completed from local files, and the copies made for forwarding. Most results are
 * read from the attachment's raw text, which must agree with the fields yet must not contain the
 * local path. Attachments are passed on by pointer, so a step on one message can show in another,
 * and several tests look at the source again afterwards. Reasons for a refusal are visible only in
 * the log, which the fixture collects.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "core_basics/ntp_clock.h"
#include "extension/log/logger.h"
#include "kiv/v2/entry.h"
#include "kiv_chatroom/v2_impl/attachments/attachment_parser.h"
#include "tests/support/files.h"

namespace v2 {
namespace {

using testing::HasSubstr;

// Sends the log of the process to a temporary folder and into log_. The logger outlives the test
// and its callback holds this object, so the destructor removes the callback and closes the logger
// before folder_ and log_ go.
class V2MessageCreator : public testing::Test {
 protected:
  V2MessageCreator() {
    kbase::Logger::GetInstance()->Init(folder_.path(), "creator");
    kbase::Logger::GetInstance()->SetLogCallback([this](const std::string& line) { log_ += line; });
  }
  ~V2MessageCreator() override {
    kbase::Logger::GetInstance()->SetLogCallback(nullptr);
    kbase::Logger::GetInstance()->Close();
  }

  // Gives null when the message has no attachment or one that is not a file. Images, audio and
  // videos count as files here, a location does not.
  static kstd::shared_ptr<V2KIVMessageFileAttachment> FileOf(const V2KIVChatroomMessage& message) {
    return kstd::dynamic_pointer_cast<V2KIVMessageFileAttachment>(message.attachment);
  }

  internal::V2KIVChatroomMessageUtilInternal& creator_ = messageCreator();
  const kiv_test::TempDir folder_;
  std::string log_;
};

TEST_F(V2MessageCreator, GivesEachMessageANewIdAndTheServersTime) {
  // In milliseconds this lies decades ahead of the present, so a creation time taken from the
  // local clock would fail the check below.
  constexpr uint64_t kServerTime = 4'000'000'000'000;
  NTPClock::GetInstance().Update(kServerTime, /*rtt=*/1);

  const V2KIVChatroomMessage text = *creator_.createTextMessage("hello");
  const V2KIVChatroomMessage tip = *creator_.createTipsMessage("");
  EXPECT_EQ(text.messageType, 0);
  EXPECT_EQ(text.text, "hello");
  EXPECT_FALSE(text.attachment);
  EXPECT_EQ(tip.messageType, 10);
  EXPECT_EQ(text.messageClientId.size(), 36u);
  EXPECT_NE(text.messageClientId, tip.messageClientId);
  EXPECT_GE(text.createTime, kServerTime);
}

TEST_F(V2MessageCreator, CompletesAnAttachmentFromItsFile) {
  const std::string path = folder_ / "a.tar.gz";
  kiv_test::WriteFile(path, "abc");

  // The empty name is filled in from the path and the empty scene with the default one. Only the
  // part after the last dot counts as the extension, so "a.tar.gz" gives ".gz".
  const V2KIVChatroomMessage message = *creator_.createFileMessage(path, "", "");
  const auto file = FileOf(message);
  EXPECT_EQ(message.messageType, 6);
  EXPECT_EQ(file->path, path);
  EXPECT_EQ(file->ext, ".gz");
  EXPECT_EQ(file->raw, R"({"ext":"gz","md5":"900150983cd24fb0d6963f7d28e17f72","name":"a.tar.gz",)"
                       R"("sceneName":"kiv_default_im","size":3,"uploadState":0,"url":""})");
}

TEST_F(V2MessageCreator, PassesOnWhatItIsToldOfMediaThatItCannotRead) {
  const std::string tail = R"("sceneName":"s","size":0,"uploadState":0,"url":"")";
  // None of these files exists, and the messages are made all the same, with size 0 and an empty
  // md5. The paths also try the splitting: the dot in "/absent.d/a" belongs to the folder and
  // gives no extension, and "/absent/" leaves the name empty.
  const std::tuple<V2KIVChatroomMessage, int, std::string> cases[] = {
      {*creator_.createImageMessage("/absent/a.png", "n.jpg", "s", 1, 2), 1,
       R"({"ext":"png","h":2,"md5":"","name":"n.jpg",)" + tail + R"(,"w":1})"},
      {*creator_.createAudioMessage("/absent.d/a", "", "s", 3), 2,
       R"({"dur":3,"ext":"","md5":"","name":"a",)" + tail + "}"},
      {*creator_.createVideoMessage("/absent/", "", "s", 3, 1, 2), 3,
       R"({"dur":3,"ext":"","h":2,"md5":"","name":"",)" + tail + R"(,"w":1})"},
      {*creator_.createLocationMessage(30.5, 120, "here"), 4,
       R"({"lat":30.5,"lng":120.0,"title":"here"})"},
  };
  for (const auto& [message, type, raw] : cases) {
    EXPECT_EQ(message.messageType, type);
    EXPECT_EQ(message.attachment->attachmentType, type);
    EXPECT_EQ(message.attachment->raw, raw);
  }
  EXPECT_THAT(log_, HasSubstr("latitude: 30.500000, longitude: 120.000000, address: here"));
}

TEST_F(V2MessageCreator, ReplacesBytesThatAreNotUtf8InTheRawTextOnly) {
  // A lone \xe9 is not valid UTF-8, which JSON text has to be, so the raw text gets U+FFFD in its
  // place. The field keeps the original bytes.
  const auto file = FileOf(*creator_.createFileMessage("/absent/caf\xe9.txt", "", ""));
  EXPECT_EQ(file->name, "caf\xe9.txt");
  EXPECT_THAT(file->raw.c_str(), HasSubstr("\"caf\uFFFD.txt\""));
  EXPECT_THAT(creator_.createLocationMessage(0, 0, "\xff")->attachment->raw.c_str(),
              HasSubstr("\"\uFFFD\""));
}

TEST_F(V2MessageCreator, ACustomMessageSharesItsAttachment) {
  const V2KIVChatroomMessage fromText = *creator_.createCustomMessage("any text");
  EXPECT_EQ(fromText.messageType, 100);
  EXPECT_EQ(fromText.attachment->raw, "any text");

  const V2KIVChatroomMessage shared = *creator_.createCustomMessage(fromText.attachment, 7);
  // The pointer itself is passed on without a copy, so a later change to the attachment shows in
  // both messages.
  EXPECT_EQ(shared.attachment, fromText.attachment);
  EXPECT_EQ(shared.subType, 7u);
  // A negative subtype becomes 0; converted directly to the unsigned field, -5 would turn into a
  // huge number.
  EXPECT_EQ(creator_.createCustomMessage(nullptr, -5)->subType, 0u);
}

TEST_F(V2MessageCreator, ForwardingTakesTheContentAndDropsTheLocalPath) {
  V2KIVChatroomMessage source = *creator_.createImageMessage("/absent/a.png", "", "", 640, 480);
  source.text = "caption";
  source.subType = 3;
  source.roomId = "42";
  source.serverExtension = "private";
  source.attachmentUploadState = V2KIV_MESSAGE_ATTACHMENT_UPLOAD_STATE_SUCCEEDED;
  // The url is set after raw was made, and a file without a url cannot be forwarded. It reaches
  // raw only because forwarding rebuilds that text from the fields.
  FileOf(source)->url = "u";

  const auto forward = creator_.createForwardMessage(source);
  ASSERT_TRUE(forward);
  EXPECT_NE(forward->messageClientId, source.messageClientId);
  EXPECT_EQ(forward->messageType, source.messageType);
  EXPECT_EQ(forward->text, "caption");
  EXPECT_EQ(forward->subType, 3u);
  EXPECT_EQ(forward->attachmentUploadState, source.attachmentUploadState);
  // What belongs to the old room stays behind: the new message has neither its room nor its server
  // extension.
  EXPECT_TRUE(forward->roomId.empty() && !forward->serverExtension);
  EXPECT_EQ(forward->attachment, source.attachment);
  // Both messages share the attachment, so dropping the path for the forwarded one clears it in
  // the source too.
  EXPECT_EQ(FileOf(source)->path, "");
  EXPECT_THAT(source.attachment->raw.c_str(), HasSubstr(R"("url":"u","w":640)"));
}

TEST_F(V2MessageCreator, ForwardingReadsAFileThatIsOnlyText) {
  // Here the attachment is of the plain class and its content exists only as raw text, so
  // forwarding has to parse it into a new object. That is why the source keeps its path this time.
  const V2KIVChatroomMessage source = {
      .messageType = V2KIV_MESSAGE_TYPE_AUDIO,
      .attachment = MakeMessageAttachment(R"({"url":"u","path":"/home/a"})")};

  const auto file = FileOf(*creator_.createForwardMessage(source));
  ASSERT_TRUE(file);
  EXPECT_EQ(file->url, "u");
  EXPECT_THAT(file->raw.c_str(), testing::Not(HasSubstr("path")));
  EXPECT_THAT(source.attachment->raw.c_str(), HasSubstr("path"));
}

TEST_F(V2MessageCreator, RefusesToForward) {
  const struct {
    int type;
    kstd::shared_ptr<V2KIVMessageAttachment> attachment;
    const char* reason;
  } cases[] = {
      {5, nullptr, "messageType: 5 can not be forwarded"},
      {10, nullptr, "messageType: 10 can not be forwarded"},
      {11, nullptr, "messageType: 11 can not be forwarded"},
      {12, nullptr, "messageType: 12 can not be forwarded"},
      {1, nullptr, "messageType: 1, fileAttachment is null"},
      {6, MakeMessageAttachment("not JSON"), "messageType: 6, fileAttachment is null"},
      {3, kstd::make_shared<V2KIVMessageVideoAttachment>(), "fileAttachment->url is empty"},
  };
  for (const auto& test : cases) {
    EXPECT_FALSE(creator_.createForwardMessage(
        {.messageType = static_cast<V2KIVMessageType>(test.type), .attachment = test.attachment}));
    // The log is not cleared between the cases. Each reason differs from the ones before it, so an
    // earlier line cannot satisfy a later case.
    EXPECT_THAT(log_, HasSubstr(test.reason));
  }
  // A text message needs no attachment, so the missing one is no reason to refuse.
  EXPECT_TRUE(creator_.createForwardMessage(*creator_.createTextMessage("text")));
}

}  // namespace
}  // namespace v2
