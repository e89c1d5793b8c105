/*
 * Pushes messages and events to an entered client and checks what the application gets to see.
 * Messages go through Receive or Push and are read back from an inbox, while listener tests note
 * in heard who was called. Settle stands between pushing and looking, so that a missing message or
 * call means it was dropped and not merely late. The cases cover attachments, custom parsers,
 * repeated ids, nested relays, and the removal, failure and logging of listeners.
 */
#include "tests/e2e/v2/fixture.h"

namespace kiv_test {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

class V2ReceiveTest : public V2RoomTest {
 protected:
  // The message has an empty id, so repeated calls are not filtered as duplicates. The type is
  // written last and wins over one given in changes.
  v2::V2KIVChatroomMessage Receive(int type, const std::string& attachment, Tags changes = {}) {
    changes[message_tag::kType] = std::to_string(type);
    Push(PushedText("", attachment, changes));
    return alice.messages.Pop();
  }

  std::vector<std::string> SettledTexts() {
    std::vector<std::string> texts;
    for (const auto& message : Settle()) texts.emplace_back(message.text.view());
    return texts;
  }

  // The name is copied into the callback, so the listener does not depend on the argument's
  // lifetime.
  v2::V2KIVChatroomListener Listener(const std::string& name) {
    v2::V2KIVChatroomListener listener;
    listener.onChatroomTagsUpdated = [this, name](auto) { heard.Push(name); };
    return listener;
  }

  // Returns the names in the order the listeners were called and empties the inbox for the next
  // round.
  std::vector<std::string> WhoHearsAnEvent() {
    link->Push(kRoomService, room_command::kTagsChanged, Writer().Map({{1, "[]"}}));
    Settle();
    return heard.Drain();
  }

  Inbox<std::string> heard;
};

TEST_F(V2ReceiveTest, TellsOwnMessagesFromOthers) {
  EXPECT_FALSE(Receive(0, "hi").isSelf);
  const auto own = Receive(0, "ho", {{message_tag::kSender, "alice"}});
  EXPECT_TRUE(own.isSelf);
  EXPECT_EQ(own.text, "ho");
}

// A width given as the string "640" is read as a number. The path in the received JSON is not
// taken over and stays empty.
TEST_F(V2ReceiveTest, AttachmentsCanBeCastByTheApplication) {
  const auto message = Receive(1, R"({"url":"u","w":"640","h":480,"path":"/etc/passwd"})");
  const auto image =
      kstd::dynamic_pointer_cast<v2::V2KIVMessageImageAttachment>(message.attachment);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->width, 640u);
  EXPECT_EQ(image->path, "");
  EXPECT_EQ(message.attachmentUploadState, v2::V2KIV_MESSAGE_ATTACHMENT_UPLOAD_STATE_SUCCEEDED);
  EXPECT_FALSE(kstd::dynamic_pointer_cast<v2::V2KIVMessageVideoAttachment>(message.attachment));
}

TEST_F(V2ReceiveTest, AMalformedAttachmentArrivesAsPlainText) {
  // The JSON is well formed, but a value has the wrong type. In the last case it sits in a second
  // JSON document inside a string.
  const std::pair<int, std::string> kCases[] = {
      {1, R"({"url":7})"},
      {4, R"({"lat":"north"})"},
      {5, R"({"id":302,"data":{"target":[1]}})"},
      {5, R"({"id":317,"data":{"queueChange":"{\"_e\":\"PARTCLEAR\",\"kvObject\":[1]}"}})"}};
  for (const auto& [type, raw] : kCases) {
    // Tag 39 is malformed too, which must not cost the message either.
    const auto message = Receive(type, raw, {{39, R"({"statistics":{"sendTime":"soon"}})"}});
    ASSERT_TRUE(message.attachment) << raw;
    EXPECT_EQ(message.attachment->attachmentType, v2::V2KIV_MESSAGE_ATTACHMENT_TYPE_RAW);
    EXPECT_EQ(message.attachment->raw, raw);
  }
}

struct Sticker : v2::V2KIVMessageAttachment {};

struct StickerParser : v2::V2KIVMessageCustomAttachmentParser {
  kstd::shared_ptr<v2::V2KIVMessageAttachment> parse(int32_t sub_type,
                                                     const kstd::string&) override {
    // For other sub types the parser declines with null, and the message still arrives, just not
    // as a Sticker.
    return sub_type == 7 ? kstd::make_shared<Sticker>() : nullptr;
  }
};

TEST_F(V2ReceiveTest, AsksCustomParsersWhileTheyAreRegistered) {
  const auto is_sticker = [&](const char* sub_type) {
    return !!kstd::dynamic_pointer_cast<Sticker>(Receive(100, "x", {{28, sub_type}}).attachment);
  };
  const auto parser = kstd::make_shared<StickerParser>();
  alice.room().registerCustomAttachmentParser(nullptr);
  alice.room().registerCustomAttachmentParser(parser);
  // This is a different object of the same class, so the registered parser must stay: removal goes
  // by identity and not by type.
  alice.room().unRegisterCustomAttachmentParser(kstd::make_shared<StickerParser>());
  EXPECT_TRUE(is_sticker("7"));
  EXPECT_FALSE(is_sticker("8"));
  alice.room().unRegisterCustomAttachmentParser(parser);
  EXPECT_FALSE(is_sticker("7"));
}

TEST_F(V2ReceiveTest, FiltersRepeatsOfRecentMessagesButNoneWithoutAnId) {
  // Text and id are the same, so the texts show which messages got through: the second "a" is
  // dropped, both empty ones are kept.
  for (const char* id : {"a", "a", "", ""}) Push(PushedText(id, id));
  EXPECT_THAT(SettledTexts(), ElementsAre("a", "", ""));

  // The newest ids sort first, and it is the oldest that must be forgotten.
  for (int id = 9999; id > 8990; --id) Push(PushedText(std::to_string(id), ""));
  // These were 1009 ids, from 9999 down to 8991. Settling here removes them from the inbox before
  // the two repeats.
  Settle();
  Push(PushedText("9999", "oldest"));
  Push(PushedText("9100", "recent"));
  EXPECT_THAT(SettledTexts(), ElementsAre("oldest"));
}

TEST_F(V2ReceiveTest, UnwrapsRelaysOfAnyDepthAndSurvivesRubbish) {
  // Builds just the relay envelope around an empty inner packet, so that envelopes can be strung
  // together before a payload.
  const auto header = [](uint8_t service, uint8_t command) {
    Packet inner;
    inner.service = service;
    inner.command = command;
    return RelayBody(inner);
  };
  const std::string relay = header(kNotifyService, 1);
  std::string nested;
  // Unwrapping with one call per level would risk running out of stack at this depth.
  for (int depth = 0; depth < 100'000; ++depth) nested += relay;
  const std::string message = Writer().Map(PushedText("deep", "deep"));

  link->Push(kNotifyService, 2, nested + header(kRoomService, room_command::kMessage) + message);
  link->Push(kNotifyService, 11, relay + "cut");
  link->Relay(kRoomService, 5, "unknown");
  link->Push(kRoomService, room_command::kMessage, message.substr(0, 9));
  link->Relay(kRoomService, room_command::kMessage, Writer().Map(PushedText("once", "once")));
  EXPECT_THAT(SettledTexts(), ElementsAre("deep", "once"));
  // No status event came, so the rubbish did not cost the client its link or its room.
  EXPECT_THAT(alice.events.Drain(), ElementsAre());
}

TEST_F(V2ReceiveTest, RemovesTheListenerThatWasMeant) {
  const auto second = Listener("second");
  for (const auto& listener : {Listener("first"), second, Listener("third"), second}) {
    alice.room().addChatroomListener(listener);
  }
  EXPECT_THAT(WhoHearsAnEvent(), ElementsAre("first", "second", "third", "second"));

  // The listener was added twice, and one removal takes away just the earlier of the two.
  alice.room().removeChatroomListener(second);
  EXPECT_THAT(WhoHearsAnEvent(), ElementsAre("first", "third", "second"));

  // Any other record removes the first listener with exactly its members.
  auto wider = Listener("stranger");
  // The extra callback gives this listener a set of members that no registered one has, so
  // removing it changes nothing. The plain stranger after it has the same set as "first", which
  // therefore goes.
  wider.onSendMessage = [](const auto&) {};
  alice.room().removeChatroomListener(wider);
  alice.room().removeChatroomListener(Listener("stranger"));
  EXPECT_THAT(WhoHearsAnEvent(), ElementsAre("third", "second"));
}

TEST_F(V2ReceiveTest, AListenerThatThrowsCostsOnlyALogLine) {
  v2::V2KIVChatroomListener thrower;
  thrower.onChatroomTagsUpdated = [](auto) { throw std::runtime_error("listener broke"); };
  alice.room().addChatroomListener(thrower);
  alice.room().addChatroomListener(Listener("next"));
  EXPECT_THAT(WhoHearsAnEvent(), ElementsAre("next"));
  EXPECT_THAT(Log(), HasSubstr("listener broke"));
}

TEST_F(V2ReceiveTest, LogsAnEventsValuesOnce) {
  // Fills in just the status callback and leaves the others empty. The log must then hold one line
  // with the values and one with the name alone.
  alice.client->addChatroomClientListener({[](auto, auto) {}, {}, {}, {}});
  alice.client->exit();
  alice.EventsUntil("exited");
  EXPECT_THAT(Log(), HasSubstr("[V2Chatroom(0)::invokeCallback] "
                               "chatroomClientListeners_::onChatroomStatus: [6, nullopt]"));
  EXPECT_THAT(Log(), HasSubstr("[V2Chatroom(0)::invokeCallbackNoPrintParam] "
                               "chatroomClientListeners_::onChatroomStatus\r\n"));
}

}  // namespace
}  // namespace kiv_test
