// What the operations do to a room that the local server keeps, and to the client's view of it.
#include "tests/e2e/v2/service_fixture.h"

namespace kiv_test {
namespace {

using namespace v2;
using testing::ElementsAre;
using testing::IsEmpty;

using Messages = kstd::vector<V2KIVChatroomMessage>;

// Works on the room the server really keeps, where the scripted replies of the operations test say
// nothing about lasting effects.
class V2RoomStateTest : public V2ServiceTest {
 protected:
  // The tag "red" lets the query by tag find the message as well, so both kinds of history return
  // the same page.
  void Store(const char* id, V2KIVMessageType type, const char* attachment) {
    server.AddToHistory(kRoomNumber, PushedText(id, attachment,
                                                {{message_tag::kType, std::to_string(type)},
                                                 {message_tag::kTime, "1000"},
                                                 {message_tag::kNotifyTags, "red"}}));
  }

  // Oldest first.
  Messages History(bool by_tag = false) {
    // Keeps the messages themselves, since the recorder turns them into text and attachments could
    // no longer be examined. A failure still goes to record.
    const auto keep = [this](const Messages& page) { pages_.Push(page); };
    if (by_tag) {
      alice.room().getMessageListByTag({.tags = {"red"}, .direction = V2KIV_QUERY_DIRECTION_ASC},
                                       keep, record);
    } else {
      alice.room().getMessageList({.direction = V2KIV_QUERY_DIRECTION_ASC}, keep, record);
    }
    return pages_.Pop();
  }

 private:
  Inbox<Messages> pages_;
};

// Alice is in the room already, so there are four members and two pages of two. The token from the
// first page, "2", is handed back to get the second.
TEST_F(V2RoomStateTest, PagesThroughTheMembers) {
  for (const char* account : {"bob", "carol", "dave"}) {
    server.MergeMember(kRoomNumber, {{member_tag::kAccount, account}});
  }
  alice.room().getMemberListByOption({.limit = 2}, record, record);
  EXPECT_EQ(answers.Pop(), "ok [alice,bob] more token:2");
  alice.room().getMemberListByOption({.pageToken = "2", .limit = 2}, record, record);
  EXPECT_EQ(answers.Pop(), "ok [carol,dave] last token:");
}

struct Sticker : V2KIVMessageAttachment {};

struct StickerParser : V2KIVMessageCustomAttachmentParser {
  kstd::shared_ptr<V2KIVMessageAttachment> parse(int32_t, const kstd::string&) override {
    return kstd::make_shared<Sticker>();
  }
};

// One page mixes a good image, one with broken JSON and a custom message, and a bad entry must not
// shorten it.
TEST_F(V2RoomStateTest, AHistoryPageArrivesWholeWhateverItsAttachments) {
  Store("image", V2KIV_MESSAGE_TYPE_IMAGE, R"({"url":"http://files.invalid/a","w":3})");
  Store("broken", V2KIV_MESSAGE_TYPE_IMAGE, R"({"url":)");
  Store("custom", V2KIV_MESSAGE_TYPE_CUSTOM, "wave");
  // Registered before the queries, because the parser is expected to act on stored messages as on
  // pushed ones.
  alice.room().registerCustomAttachmentParser(kstd::make_shared<StickerParser>());

  for (const bool by_tag : {false, true}) {
    const Messages page = History(by_tag);
    ASSERT_EQ(Describe(page), "[image,broken,custom]");
    const auto image = kstd::dynamic_pointer_cast<V2KIVMessageImageAttachment>(page[0].attachment);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, 3u);
    // An attachment that cannot be parsed keeps its raw text and leaves its neighbours alone.
    EXPECT_EQ(page[1].attachment->raw, R"({"url":)");
    EXPECT_TRUE(kstd::dynamic_pointer_cast<Sticker>(page[2].attachment));

    // Only the plain query marks files as uploaded.
    EXPECT_EQ(page[0].attachmentUploadState, by_tag ? 0 : 1);
    EXPECT_EQ(page[1].attachmentUploadState, 0);
  }

  // They were neither announced nor remembered as received.
  Push(PushedText("image", "again"));
  // Exactly one message arrives: a history page that was announced would add to it, and a
  // remembered id "image" would have it filtered as a repeat.
  EXPECT_EQ(Settle().size(), 1u);
}

TEST_F(V2RoomStateTest, QueueListenersHearOfLiveChangesButNotOfStoredOnes) {
  Inbox<std::string> heard;
  V2KIVChatroomQueueListener listener;
  listener.onChatroomQueueOffered = Recorder{&heard};
  alice.queue().addQueueListener(listener);
  // The same notification is first stored and then pushed, so the way it arrives is the one
  // difference.
  const Tags offer = NotificationMessage(
      kRoomNumber, static_cast<int>(Notice::kQueueChanged),
      R"({"queueChange":"{\"_e\":\"OFFER\",\"key\":\"k\",\"content\":\"v\"}"})");

  server.AddToHistory(kRoomNumber, offer);
  const Messages page = History();
  ASSERT_EQ(page.size(), 1u);
  EXPECT_EQ(page[0].attachment->attachmentType, V2KIV_MESSAGE_ATTACHMENT_TYPE_CHATROOM_QUEUE);
  // Gives a wrongly raised event time to arrive before the inbox is found empty.
  Settle();
  EXPECT_THAT(heard.Drain(), IsEmpty());

  Push(offer);
  Settle();
  EXPECT_THAT(heard.Drain(), ElementsAre("ok k=v"));
}

TEST_F(V2RoomStateTest, AnUpdateOfTheRoomShowsInsideItsSuccessAndOnlyThen) {
  // Reads the client's room information from inside the callback, so a view updated after the
  // callback would show the old values.
  const auto show = [this](const auto&...) {
    const V2KIVChatroomInfo room = alice.client->getChatroomInfo();
    answers.Push(Describe(room.roomName) + "/" + Describe(room.announcement));
  };
  alice.room().updateChatroomInfo({.roomName = "New", .announcement = "news"}, {}, show, record);
  EXPECT_EQ(answers.Pop(), "New/news");
  // An empty announcement overwrites "news", while the name, which is not set here, stays "New".
  alice.room().updateChatroomInfo({.announcement = ""}, {}, show, record);
  EXPECT_EQ(answers.Pop(), "New/");

  server.Refuse(kV2RoomService, room_command::kUpdateRoomInfo, 403);
  // Here show is the failure callback, and the refused name must not have reached the view.
  alice.room().updateChatroomInfo({.roomName = "Refused"}, {}, record, show);
  EXPECT_EQ(answers.Pop(), "New/");
}

TEST_F(V2RoomStateTest, UpdatedTagsDecideWhichBansConcernTheMember) {
  Inbox<bool> bans;
  V2KIVChatroomListener listener;
  listener.onSelfTempChatBannedUpdated = [&](bool banned, uint64_t) { bans.Push(banned); };
  alice.room().addChatroomListener(listener);
  // Tells whether the member counts as having the tag: a mute aimed at that tag raises the ban
  // event only then. Draining also clears the inbox for the next question.
  const auto carries = [&](const std::string& tag) {
    Push(NotificationMessage(kRoomNumber, static_cast<int>(Notice::kTagMuted),
                             R"({"targetTag":")" + tag + R"(","muteDuration":60})"));
    Settle();
    return !bans.Drain().empty();
  };
  // Waits for the answer, success or failure, so that a mute pushed afterwards meets the settled
  // tags.
  const auto update = [&](const V2KIVChatroomTagsUpdateParams& params, uint16_t code) {
    server.Answer(kV2RoomService, room_command::kUpdateTags, code);
    alice.room().updateChatroomTags(params, record, record);
    answers.Pop();
  };
  const kstd::vector<kstd::string> blue{"blue"};

  update({.notifyTargetTags = "blue"}, kSuccess);
  // Neither the notify tags set before nor this refused update may change the member's own tags,
  // so "red" still applies.
  update({.tags = blue}, 403);
  EXPECT_TRUE(carries("red"));
  update({.tags = blue}, kSuccess);
  EXPECT_TRUE(carries("blue"));
  EXPECT_FALSE(carries("red"));
}

}  // namespace
}  // namespace kiv_test
