/*
 * Sends file messages through a chat server and a storage server, and downloads attachments again,
 * checking paths, contents and errors. Calls pass record for both outcomes, so one inbox of
 * answers holds successes and failures alike and has to be emptied in the order in which they
 * come. V2FileMessages works with real messages and notes their states. V2Attachments builds
 * attachments by hand that share one md5 and one url, to show how the cache, the checks and the
 * task ids tell them apart.
 */
#include "tests/e2e/v2/storage_fixture.h"
#include "tests/server/crypto.h"

namespace kiv_test {
namespace {

using namespace v2;
using testing::ElementsAre;
using testing::EndsWith;
using testing::HasSubstr;
using testing::StartsWith;

using File = kstd::shared_ptr<V2KIVMessageFileAttachment>;

constexpr auto kSource = V2KIV_DOWNLOAD_ATTACHMENT_TYPE_SOURCE;
constexpr auto kThumbnail = V2KIV_DOWNLOAD_ATTACHMENT_TYPE_THUMBNAIL;
constexpr auto kCover = V2KIV_DOWNLOAD_ATTACHMENT_TYPE_VIDEO_COVER;

// Null when the attachment is not a file. The callers below dereference the result at once, so
// pass only messages that carry one.
File FileOf(const V2KIVChatroomMessage& message) {
  return kstd::dynamic_pointer_cast<V2KIVMessageFileAttachment>(message.attachment);
}

class V2FileMessages : public V2StorageTest {
 protected:
  void SetUp() override {
    Enter();
    V2KIVChatroomListener listener;
    // The first number is the state of the message, the second that of its upload: "(3,1)" is a
    // message in state 3 whose upload is in state 1.
    listener.onSendMessage = [this](const V2KIVChatroomMessage& message) {
      states.Push("(" + std::to_string(message.sendingState) + "," +
                  std::to_string(message.attachmentUploadState) + ")");
    };
    alice->room().addChatroomListener(listener);
  }

  V2KIVChatroomMessage Image(const char* name) {
    return *messageCreator().createImageMessage(MakeFile(name, picture), "", "", 4, 3);
  }
  void Send(const V2KIVChatroomMessage& message) {
    alice->room().sendMessage(message, {}, record, record, progress);
  }

  // Starts with the PNG signature, since the file "picture" has no extension and is still expected
  // to be uploaded as image/png. The random rest gives it an MD5 of its own.
  const std::string picture = "\x89PNG\r\n\x1a\n" + RandomBytes(400000);
  Inbox<std::string> states;
};

TEST_F(V2FileMessages, AnImageIsUploadedSentAndFetchedByItsReceiver) {
  Instance bob;
  bob.Enter(Params("bob"));
  const V2KIVChatroomMessage message = Image("picture");
  Send(message);
  EXPECT_EQ(answers.Pop(), "ok ");
  // The upload's state changes before the message's own, because the message can only be sent once
  // its attachment has a url.
  EXPECT_THAT(states.Drain(), ElementsAre("(3,3)", "(3,1)", "(1,1)"));
  // Draining also empties the inbox for the check at the end that the cached downloads report no
  // progress.
  EXPECT_EQ(percentages.Drain().back(), 100u);
  EXPECT_EQ(storage.WaitForRequest().Header("Content-Type"), "image/png");

  // The message shares its attachment with the library, so the url written during the upload can
  // be read through this const copy.
  const File sent = FileOf(message);
  EXPECT_EQ(sent->path, folder / "picture");
  ASSERT_THAT(sent->url.c_str(), StartsWith(storage.Url("/bucket/")));
  const std::string text =
      server.Expect(kV2RoomService, room_command::kSendMessage).tags().at(message_tag::kAttachment);
  EXPECT_THAT(text, HasSubstr(R"("url":")" + Describe(sent->url) + "\""));
  EXPECT_THAT(text, Not(HasSubstr("path")));

  V2KIVDownloadAttachmentParam wanted;
  wanted.attachment = bob.messages.Pop().attachment;
  bob.storage().downloadAttachment(wanted, record, record, {});
  const std::string path = NextValue();
  // The cache has a folder for each account, then one for the kind, and names the file by the MD5
  // of its content.
  EXPECT_EQ(path, data / (HexDigest("MD5", "bob") + "/image/" + HexDigest("MD5", picture)));
  EXPECT_TRUE(ReadFile(path) == picture);

  // Neither the receiver's cache nor the sender's own file is fetched again.
  const size_t requests = storage.Requests().size();
  bob.storage().downloadAttachment(wanted, record, record, progress);
  EXPECT_EQ(NextValue(), path);
  wanted.attachment = sent;
  files().downloadAttachment(wanted, record, record, progress);
  EXPECT_EQ(NextValue(), folder / "picture");
  EXPECT_EQ(storage.Requests().size(), requests);
  EXPECT_TRUE(percentages.empty());
}

TEST_F(V2FileMessages, AResendUploadsAgainAfterACancelOrAFailure) {
  const V2KIVChatroomMessage message = Image("picture.png");
  StallTransfers();
  Send(message);
  // Waits until the transfer is held up, so that the cancel meets an upload that is under way.
  stalled.Pop();
  alice->room().cancelMessageAttachmentUpload(message, record, record);
  EXPECT_THAT(answers.Take(2), testing::UnorderedElementsAre("ok", "191002"));
  EXPECT_THAT(states.Drain(), ElementsAre("(3,3)", "(2,2)"));

  // Only the request that completes the upload is answered with 500; for the others the handler
  // returns false at the first comparison.
  storage.Intercept([](HttpExchange& exchange) {
    return exchange.request().Query("complete") == "true" && exchange.ReadBody() &&
           exchange.Respond({.status = 500});
  });
  Send(message);
  EXPECT_EQ(answers.Pop(), "194006");
  // Neither try may leave a url behind or reach the room service, or the resend could pass on a
  // file that was not stored.
  EXPECT_EQ(FileOf(message)->url, "");
  EXPECT_EQ(server.Count(kV2RoomService, room_command::kSendMessage), 0u);

  storage.Intercept({});
  Send(message);
  EXPECT_EQ(answers.Pop(), "ok ");
  EXPECT_TRUE(storage.ContentOf(FileOf(message)->url.c_str()) == picture);
  // The upload is over, so there is nothing left to cancel.
  alice->room().cancelMessageAttachmentUpload(message, record, record);
  EXPECT_EQ(answers.Pop(), "191006");
}

// A callback that sends a file message may go on reading its attachment, so the library writes to
// it only on the callback thread.
TEST_F(V2FileMessages, ACallbackMayReadTheAttachmentOfAMessageThatItSends) {
  const V2KIVChatroomMessage message = Image("picture");
  Inbox<uint32_t> seen;
  // The address does not matter: the call only serves to get onto the callback thread, where the
  // message is sent and its attachment read straight away.
  alice->storage().shortUrlToLong("https://example.com/a.png",
                                  [&](const kstd::string&) {
                                    Send(message);
                                    seen.Push(FileOf(message)->uploadState);
                                  },
                                  {});
  EXPECT_EQ(answers.Pop(), "ok ");
  // The state seen is not compared, as the upload may have got to any point. The lambda refers to
  // locals, so the test must wait for it.
  seen.Pop();
  EXPECT_EQ(FileOf(message)->uploadState, V2KIV_MESSAGE_ATTACHMENT_UPLOAD_STATE_SUCCEEDED);
}

TEST_F(V2FileMessages, ASenderCannotChooseWhereItsFileIsSaved) {
  const std::string url = storage.Put("object", "evil");
  const auto download = [&](const std::string& md5) {
    const std::string text = R"({"md5": ")" + md5 + R"(", "url": ")" + url + R"(", "path": ")" +
                             folder / "chosen" + "\"}";
    // The md5 doubles as the client id, which gives each message its own. The raw a\\b below is a
    // JSON escape and arrives as a\b.
    server.PushMessage(kRoomNumber, PushedText(md5, text, {{message_tag::kType, "6"}}));
    V2KIVDownloadAttachmentParam wanted;
    wanted.attachment = alice->messages.Pop().attachment;
    files().downloadAttachment(wanted, record, record, {});
    return answers.Pop();
  };
  for (const char* md5 : {"../x", "..", ".", R"(a\\b)", "/tmp/x"}) {
    // An md5 that cannot serve as a plain file name yields no save path, and the download ends
    // before any request is made.
    EXPECT_EQ(download(md5), "191004 !savePath.empty()") << md5;
  }
  EXPECT_TRUE(storage.Requests().empty());
  // The same url with an ordinary md5 does download, into the cache and not to the "path" that the
  // sender wrote.
  EXPECT_THAT(download("abc"), EndsWith("/file/abc"));
  EXPECT_FALSE(Exists(folder / "chosen"));
}

class V2Attachments : public V2StorageTest {
 protected:
  void SetUp() override { Enter(); }

  template <typename Kind>
  File Stored(const char* md5 = "abc") {
    File file = kstd::make_shared<Kind>();
    file->md5 = md5;
    file->url = url;
    return file;
  }

  static V2KIVDownloadAttachmentParam Wanted(kstd::shared_ptr<V2KIVMessageAttachment> attachment,
                                             V2KIVDownloadAttachmentType type = kSource,
                                             kstd::optional<V2KIVSize> size = {},
                                             kstd::optional<kstd::string> save_as = {}) {
    return {std::move(attachment), type, size, {}, std::move(save_as)};
  }

  // Must stay above image and video, whose initialisers read it through Stored().
  const std::string url = storage.Put("object", "whole");
  const File image = Stored<V2KIVMessageImageAttachment>();
  const File video = Stored<V2KIVMessageVideoAttachment>();
};

TEST_F(V2Attachments, AreCachedByTypeAndKind) {
  // A thumbnail must not be answered with the image's own file. The last case shows that a given
  // save path also goes before that file.
  image->path = MakeFile("own", "not for the thumbnail");
  // All have the md5 "abc", so only the folder and the "thumb_" prefix keep them apart. A
  // thumbnail without a size is asked for as 150x0, while a size given with a source changes
  // nothing.
  const struct {
    V2KIVDownloadAttachmentParam wanted;
    const char* path;
    const char* content;
  } cases[] = {
      {Wanted(image, kThumbnail), "/image/thumb_abc", "thumbnail 150x0"},
      {Wanted(video, kCover, V2KIVSize{0, 9}), "/video/thumb_abc", "cover 0x9"},
      {Wanted(video, kSource, V2KIVSize{0, 9}), "/video/abc", "whole"},
      {Wanted(Stored<V2KIVMessageAudioAttachment>()), "/audio/abc", "whole"},
      {Wanted(image, kSource, {}, kstd::string(folder / "copy")), "/copy", "whole"},
  };
  for (const auto& [wanted, expected_path, content] : cases) {
    files().downloadAttachment(wanted, record, record, {});
    const std::string path = NextValue();
    EXPECT_THAT(path, EndsWith(expected_path));
    EXPECT_EQ(ReadFile(path), content);
  }
}

TEST_F(V2Attachments, AreCheckedBeforeTheDownload) {
  // Each case breaks one condition, whose text comes back after 191004. The size is checked even
  // for a source. One side may be 0, as in 0x9, but not both, and a save path that is present but
  // empty differs from none.
  const std::pair<V2KIVDownloadAttachmentParam, const char*> cases[] = {
      {Wanted({}), "downloadParam.attachment"},
      {Wanted(image, kSource, V2KIVSize{-1, 10}),
       "assertThumbSize->width >= 0 && assertThumbSize->height >= 0"},
      {Wanted(image, kSource, V2KIVSize{0, 0}),
       "assertThumbSize->width > 0 || assertThumbSize->height > 0"},
      {Wanted(kstd::make_shared<V2KIVMessageLocationAttachment>()), "fileAttach"},
      {Wanted(image, kCover),
       "downloadParam.type == V2KIV_DOWNLOAD_ATTACHMENT_TYPE_THUMBNAIL || "
       "downloadParam.type == V2KIV_DOWNLOAD_ATTACHMENT_TYPE_SOURCE"},
      {Wanted(video, kThumbnail),
       "downloadParam.type == V2KIV_DOWNLOAD_ATTACHMENT_TYPE_VIDEO_COVER || "
       "downloadParam.type == V2KIV_DOWNLOAD_ATTACHMENT_TYPE_SOURCE"},
      {Wanted(Stored<V2KIVMessageFileAttachment>("")), "!fileAttach->md5.empty()"},
      {Wanted(image, kSource, {}, kstd::string()), "!savePath.empty()"},
  };
  for (const auto& [wanted, expression] : cases) {
    files().downloadAttachment(wanted, record, record, {});
    EXPECT_EQ(answers.Pop(), std::string("191004 ") + expression);
  }
}

TEST_F(V2Attachments, ShareOneTaskIdWithTheirThumbnail) {
  StallTransfers();
  files().downloadAttachment(Wanted(image, kThumbnail), record, record, {});
  // The task id is the md5 alone, so the source is refused with 191007 while the thumbnail is
  // stalled. The cancel of "abc" then ends the thumbnail.
  files().downloadAttachment(Wanted(image), record, record, {});
  EXPECT_EQ(answers.Pop(), "191007");
  files().cancelDownloadFile("abc", record, record);
  EXPECT_THAT(answers.Take(2), ElementsAre("ok", "191002"));
}

TEST_F(V2Attachments, TellTheAddressesOfTheirPreviews) {
  const auto record_url = [this](const V2KIVResourceAddress& address) { record(address.url); };
  files().getImageThumbUrl(image, V2KIVSize{0, 0}, record_url, record);
  EXPECT_EQ(NextValue(), url + "?imageView&thumbnail=150x0");
  // Nothing is checked here as it is for a download: -1x10 goes into the address unchanged,
  // whereas 0x0 above became 150x0.
  files().getVideoCoverUrl(video, V2KIVSize{-1, 10}, record_url, record);
  EXPECT_EQ(NextValue(), url + "?vframe&offset=0&resize=-1x10&type=png");

  // Claims to be an image but is only the base class, so it passes the check of its type and fails
  // the cast.
  const auto impostor = kstd::make_shared<V2KIVMessageAttachment>();
  impostor->attachmentType = V2KIV_MESSAGE_ATTACHMENT_TYPE_IMAGE;
  image->url = "";
  const std::pair<kstd::shared_ptr<V2KIVMessageAttachment>, const char*> cases[] = {
      {{}, "191004 attachment"},
      {video, "191004 attachment->attachmentType == V2KIV_MESSAGE_ATTACHMENT_TYPE_IMAGE"},
      {impostor, "191004 fileAttach"},
      {image, "191006"},
  };
  for (const auto& [attachment, expected] : cases) {
    files().getImageThumbUrl(attachment, {}, record_url, record);
    EXPECT_EQ(answers.Pop(), expected);
  }
}

}  // namespace
}  // namespace kiv_test
