// Sending messages that need no upload.
#include "tests/e2e/v2/service_fixture.h"

namespace kiv_test {
namespace {

using namespace v2;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::MatchesRegex;

constexpr uint32_t kVerdictTag = 33;
// Its value holds the times of the call and differs from run to run, so tests take it out before
// they compare the whole packet.
constexpr uint32_t kTimesTag = 39;

// A message that passes the checks leaves two traces: the answer that Send() returns, and the
// states the listener pushes. These are 3 and then 1 when it is sent, or 3 and then 2 when it
// fails.
class V2SendTest : public V2ServiceTest {
 protected:
  V2SendTest() {
    V2KIVChatroomListener listener;
    listener.onSendMessage = [this](const V2KIVChatroomMessage& message) {
      states.Push(message.sendingState);
    };
    alice.room().addChatroomListener(listener);
  }

  // An image message whose attachment is only a text, or missing.
  static V2KIVChatroomMessage RawImage(const char* raw) {
    // Both creators give the message a client id, so it gets past that check and fails on its
    // attachment. Passing null starts from a text and removes the attachment below.
    V2KIVChatroomMessage message = raw ? *messageCreator().createCustomMessage(raw) : Text("");
    // Changed after creation, so the attachment does not have the kind that the type promises.
    message.messageType = V2KIV_MESSAGE_TYPE_IMAGE;
    if (!raw) message.attachment = nullptr;
    return message;
  }

  // The sending states that the listener was told of.
  Inbox<int> states;
};

TEST_F(V2SendTest, ATextIsCompletedSentAndHeardByOthers) {
  Instance bob;
  bob.Enter(Params("bob"));
  // Built without the creator and given just a text; the id, sender, room and time checked below
  // have to be filled in by the SDK.
  V2KIVChatroomMessage message;
  message.text = "hello";

  ASSERT_EQ(Send(message), "ok hello");
  EXPECT_THAT(states.Drain(), ElementsAre(3, 1));
  EXPECT_THAT(sent.message.messageClientId.c_str(),
              MatchesRegex("[0-9a-f]{8}(-[0-9a-f]{4}){3}-[0-9a-f]{12}"));
  EXPECT_EQ(sent.message.senderId, "alice");
  EXPECT_EQ(sent.message.roomId, kRoomId);
  EXPECT_TRUE(sent.message.isSelf);
  EXPECT_NE(sent.message.createTime, 0u);
  EXPECT_FALSE(sent.clientAntispamResult);

  Tags tags = ExpectMessage();
  // extract() also removes the entry, which lets the remaining tags be compared exactly.
  EXPECT_THAT(
      tags.extract(kTimesTag).mapped(),
      MatchesRegex(
          R"(\{"statistics":\{"apiCallingTime":[0-9]{13},"attachUploadDuration":0,"sendTime":[0-9]{13}\}\})"));
  // Comparing the whole map makes an additional tag fail as surely as a missing one.
  EXPECT_EQ(tags, (Tags{{1, sent.message.messageClientId.c_str()},
                        {2, "0"},
                        {5, "0"},
                        {10, "0"},
                        {12, "0"},
                        {13, "hello"},
                        {15, "0"},
                        {16, "1"},
                        {25, "0"},
                        {31, ""},
                        {37, "[]"},
                        {100, "1"}}));
  EXPECT_EQ(bob.messages.Pop().text, "hello");
}

TEST_F(V2SendTest, CarriesEveryParameter) {
  V2KIVChatroomMessage message = *messageCreator().createCustomMessage("wave");
  message.messageClientId = "id";
  message.subType = 7;
  message.serverExtension = "stored";
  message.callbackExtension = "passed";
  // The zero coordinate is deliberate: it must go out as "0.000000" and not be taken for a missing
  // value.
  Send(message, {.messageConfig = {false, true},
                 .routeConfig = {false, "staging"},
                 .antispamConfig = {false, "rules", "checked", "cheat", "more"},
                 .receiverIds = {"bob", "eve"},
                 .notifyTargetTags = "red",
                 .locationInfo = V2KIVLocationInfo{1.5, 0.0, -3.0}});

  Tags tags = ExpectMessage();
  tags.erase(kTimesTag);
  // Compared with the plain text above, tags 10, 12, 16, 25 and 100 have the opposite value, so a
  // parameter that was ignored would show.
  EXPECT_EQ(tags, (Tags{{1, "id"},
                        {2, "100"},
                        {3, "wave"},
                        {4, "stored"},
                        {5, "0"},
                        {10, "1"},
                        {11, "checked"},
                        {12, "1"},
                        {13, ""},
                        {14, "rules"},
                        {15, "0"},
                        {16, "0"},
                        {25, "1"},
                        {27, "passed"},
                        {28, "7"},
                        {29, "cheat"},
                        {30, "staging"},
                        {31, "red"},
                        {32, "more"},
                        {34, "1.500000"},
                        {35, "0.000000"},
                        {36, "-3.000000"},
                        {37, R"(["bob","eve"])"},
                        {100, "0"}}));
  // Compares pointers: the answer hands back the very attachment that was given.
  EXPECT_EQ(sent.message.attachment, message.attachment);
}

TEST_F(V2SendTest, EveryBadEndFailsOnceAndMakesTheNextAttemptAResend) {
  // The server refuses, reports success with a body cut to nine bytes, or closes the link. After
  // the error code, Describe() adds the service and command ids of the failed request.
  const std::pair<LinkServer::Handler, std::string> kEnds[] = {
      {[](const Request& request) { request.Reply(8084); }, "114404 36 6"},
      {[](const Request& request) { request.Reply(kSuccess, request.body.substr(0, 9)); },
       "190001 36 6"},
      {[](const Request& request) { request.link->Close(); }, "192003 36 6"},
  };
  for (const auto& [script, answer] : kEnds) {
    // The same constant message is sent twice, so nothing in it can mark the second attempt. The
    // SDK has to remember the client id of the failed one.
    const V2KIVChatroomMessage message = Text("again");
    server.On(kV2RoomService, room_command::kSendMessage, script);
    EXPECT_EQ(Send(message), answer);
    EXPECT_EQ(ExpectMessage()[message_tag::kResend], "0");

    // The closed link has also ended the login, and sending again has to wait until alice is back.
    // The other two ends leave the link as it was.
    if (answer.starts_with("192003")) alice.EventsUntil("success");
    server.Restore(kV2RoomService, room_command::kSendMessage);
    EXPECT_EQ(Send(message), "ok again");
    EXPECT_EQ(ExpectMessage()[message_tag::kResend], "1");
    EXPECT_THAT(states.Drain(), ElementsAre(3, 2, 3, 1));
  }
}

TEST_F(V2SendTest, TheServicesVerdictIsASuccessWithAFailedMessage) {
  // The request succeeds, but the returned message carries a verdict. Send() therefore answers
  // "ok" while the state is failed, and an application has to look at sendingState as well.
  server.Answer(kV2RoomService, room_command::kSendMessage, kSuccess,
                Writer().Map(PushedText("id", "spam", {{kVerdictTag, "verdict"}})));
  EXPECT_EQ(Send(Text("spam")), "ok spam");
  EXPECT_EQ(sent.antispamResult, "verdict");
  EXPECT_EQ(sent.message.sendingState, V2KIV_MESSAGE_SENDING_STATE_FAILED);
  EXPECT_THAT(states.Drain(), ElementsAre(3, 2));
}

TEST_F(V2SendTest, RefusesBadMessagesWithoutAPacketOrAWordToListeners) {
  // Leaves z unset; a location is accepted only with its three coordinates.
  EXPECT_EQ(Send(Text("lost"), {.locationInfo = V2KIVLocationInfo{.x = 1.0, .y = 2.0}}),
            "191004 params.locationInfo->x && params.locationInfo->y && params.locationInfo->z");
  // A message that came from someone else has a known client id and cannot be sent as one's own.
  Push(PushedText("bob's", "hello"));
  EXPECT_EQ(Send(alice.messages.Pop()),
            "191001 !context_->isMessageAlreadyReceived(message.messageClientId)");
  // The cast gives the list a single element type, which cannot be deduced from a bare nullptr
  // beside string literals.
  for (const char* raw : {static_cast<const char*>(nullptr), "", "{no json"}) {
    EXPECT_EQ(Send(RawImage(raw)), "191004 fileAttachment != nullptr");
  }
  // An empty object does parse as a file attachment, so the next check, the one for its path,
  // refuses it.
  EXPECT_EQ(Send(RawImage("{}")), "191004 !fileAttachment->path.empty()");
  EXPECT_THAT(states.Drain(), IsEmpty());

  // One good message closes the sequence. Once it is answered, a count of 1 shows that the refused
  // ones sent no packet.
  EXPECT_EQ(Send(Text("last")), "ok last");
  EXPECT_EQ(MessageCount(), 1u);
}

TEST_F(V2SendTest, NeedsAnEnteredRoom) {
  alice.client->exit();
  alice.EventsUntil("exited");
  // The message passes the checks and fails later, so the listener hears 3 and 2, unlike with the
  // refused messages above.
  EXPECT_EQ(Send(Text("late")), "190002 exited");
  EXPECT_THAT(states.Drain(), ElementsAre(3, 2));
  EXPECT_EQ(Send(RawImage(R"({"path":"/a.png"})")), "194006");
  EXPECT_THAT(states.Drain(), ElementsAre(3, 2));
  // Without a storage the failure goes to the application at once, in one post.
  const std::string log = Log();
  const std::string answer = "::invokeCallback] sendMessage: [{\"code\":194006";
  EXPECT_NE(log.find(answer), std::string::npos);
  // First and last match being the same means that the text occurs once.
  EXPECT_EQ(log.find(answer), log.rfind(answer));
  EXPECT_EQ(log.find("::invokeCallback] getStorage"), std::string::npos);

  Instance outsider;
  // Send() now goes through a client that has not entered a room, so there is no room id to fill
  // in and the check fails before any state is reported.
  sender = &outsider;
  EXPECT_EQ(Send(Text("early")), "190002 !message.roomId.empty()");
}

TEST_F(V2SendTest, AFileThatHasAUrlGoesAtOnceAndWithoutItsPath) {
  // The URL makes an upload unnecessary. The local path must stay out of the packet, but the
  // sender gets it back in the result below.
  Send(RawImage(R"({"url":"http://files.invalid/a","path":"/home/alice/a.png","w":3})"));
  const std::string attachment = ExpectMessage()[message_tag::kAttachment];
  EXPECT_THAT(attachment, testing::HasSubstr("http://files.invalid/a"));
  EXPECT_THAT(attachment, testing::Not(testing::HasSubstr("/home/alice")));
  EXPECT_THAT(states.Drain(), ElementsAre(3, 1));

  // The cast succeeds only if the raw text was turned into a real image attachment on the way.
  const auto image =
      kstd::dynamic_pointer_cast<V2KIVMessageImageAttachment>(sent.message.attachment);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->path, "/home/alice/a.png");
}

TEST_F(V2SendTest, OnlyARunningUploadCanBeCancelled) {
  const auto cancel = [this](Instance& who, const V2KIVChatroomMessage& message) {
    who.room().cancelMessageAttachmentUpload(message, record, record);
    return answers.Pop();
  };
  Instance outsider;
  // The four calls fail one check further each time: the client id, the message type, the storage,
  // and finally whether an upload is running.
  EXPECT_EQ(cancel(alice, {}), "191004 !message.messageClientId.empty()");
  EXPECT_EQ(cancel(alice, Text("")),
            "191001 NEED_UPLOAD_MESSAGE_TYPES.find(message.messageType) != "
            "NEED_UPLOAD_MESSAGE_TYPES.end()");
  EXPECT_EQ(cancel(outsider, RawImage("{}")), "190002 storage");
  EXPECT_EQ(cancel(alice, RawImage("{}")), "191006");
}

TEST_F(V2SendTest, MessagesLeaveInOrderAndAllAreAnsweredWhenTheInstanceEnds) {
  constexpr size_t kCount = 300;
  std::vector<std::string> expected;
  const auto send_many = [&] {
    for (size_t i = 0; i < kCount; ++i) {
      // Calls sendMessage() directly, because Send() waits for its answer and would impose the
      // very order that is tested.
      alice.room().sendMessage(Text(std::to_string(i).c_str()), {}, record, record, {});
      expected.push_back("ok " + std::to_string(i));
    }
  };
  send_many();
  EXPECT_EQ(answers.Take(kCount), expected);

  send_many();
  // Some messages may have succeeded by now and others not, so just the number of answers is
  // compared. They must have arrived by the time destroyAll() returns.
  sdk.destroyAll();
  EXPECT_EQ(answers.Drain().size(), kCount);
}

}  // namespace
}  // namespace kiv_test
