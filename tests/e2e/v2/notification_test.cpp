/*
 * Pushes notifications to a client in the room and compares the listener calls that they cause
 * with expected texts. Noter turns each call into its name and values, with the Describe overloads
 * writing the values, and puts the line into one inbox. Notify pushes, waits with Settle until the
 * client has handled everything, and then drains that inbox, so an event that fails to come shows
 * up as an empty list and not as a timeout.
 */
#include <iomanip>
#include <sstream>

#include "tests/e2e/v2/fixture.h"

namespace kiv_test {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using Element = v2::V2KIVChatroomQueueElement;
using Events = std::vector<std::string>;

void Describe(std::ostream& out, std::integral auto number) { out << ' ' << number; }
void Describe(std::ostream& out, v2::V2KIVChatroomMemberRole role) { out << ' ' << role; }
void Describe(std::ostream& out, const kstd::string& text) { out << ' ' << text.view(); }
void Describe(std::ostream& out, const v2::V2KIVChatroomInfo& room) {
  Describe(out, room.roomName);
}
void Describe(std::ostream& out, const v2::V2KIVChatroomMember& member) {
  out << ' ' << member.accountId.view() << '/' << member.memberRole;
}
// The nick is read whenever there is an account, so it has to be set as well; an empty one gives
// "k=v@bob/".
void Describe(std::ostream& out, const Element& element) {
  out << ' ' << element.key.view() << '=' << element.value.view();
  if (element.accountId) out << '@' << element.accountId->view() << '/' << element.nick->view();
}
// Has to follow the other overloads: the call inside finds only those declared before it, as the
// items' own namespaces hold none. An empty list writes nothing.
template <typename T>
void Describe(std::ostream& out, const kstd::vector<T>& list) {
  for (const T& item : list) Describe(out, item);
}

// Writes every event of the room and its queue down as its name and values.
class V2NotificationTest : public V2RoomTest {
 protected:
  V2NotificationTest() {
    // Filled by position, so the names must keep the order of the listener's fields. The first and
    // the last stay empty.
    alice.room().addChatroomListener({{},
                                      Note("enter"),
                                      Note("exit"),
                                      Note("role"),
                                      Note("member"),
                                      Note("ban"),
                                      Note("temp-ban"),
                                      Note("room"),
                                      Note("room-ban"),
                                      Note("revoke"),
                                      Note("tags"),
                                      {}});
    alice.queue().addQueueListener(queue_listener_);
  }

  // The events that a notification raises. It must be delivered as a message as well.
  Events Notify(int id, const std::string& data_json) {
    Push(Notification(id, data_json));
    // Settle has to come before the drain, since it waits for the events. at(0) throws if the
    // notification was not delivered as a message.
    last = Settle().at(0);
    return events_.Drain();
  }

  static Tags Notification(int id, const std::string& data_json) {
    // PushedText merges its defaults under these tags, so the type "5" wins over its "0".
    return PushedText("", R"({"id":)" + std::to_string(id) + R"(,"data":)" + data_json + "}",
                      {{message_tag::kType, "5"}});
  }

  Events PushTags(const std::string& text) {
    link->Push(kRoomService, room_command::kTagsChanged, Writer().Map({{1, text}}));
    Settle();
    return events_.Drain();
  }

  void StopListeningToTheQueue() { alice.queue().removeQueueListener(queue_listener_); }
  v2::V2KIVChatroomInfo Room() const { return alice.client->getChatroomInfo(); }

  v2::V2KIVChatroomMessage last;

 private:
  struct Noter {
    // Takes any arguments and so fits every callback. The fold writes them in order: true and 600
    // give "temp-ban 1 600", and no arguments leave the bare name.
    void operator()(const auto&... values) const {
      std::ostringstream text;
      text << name;
      (Describe(text, values), ...);
      events->Push(text.str());
    }
    const char* name;
    Inbox<std::string>* events;
  };
  Noter Note(const char* name) { return {name, &events_}; }

  Inbox<std::string> events_;
  const v2::V2KIVChatroomQueueListener queue_listener_{
      Note("offer"), Note("poll"), Note("drop"), Note("clear"), Note("update"), Note("batch")};
};

TEST_F(V2NotificationTest, EachKindRaisesItsEvent) {
  const std::string bob = R"("member":{"accountId":"bob","memberRole":2})";
  // An event comes only if the data concern alice: her account among the targets, or her tag
  // "red". Number 315 names both and raises the event twice. A duration may be a text or a number,
  // and 301, 302 and 312 raise nothing without the member, target or room that they tell of.
  const struct {
    int id;
    std::string data;
    Events events;
  } kCases[] = {
      {301, R"({"operator":"bob"})", {}},
      {302, R"({"operator":"bob"})", {}},
      {303, R"({"target":["alice"]})", {}},
      {304, R"({"target":["alice"]})", {}},
      {305, R"({"target":["bob","alice"]})", {"ban 1"}},
      {305, R"({"target":["bob"]})", {}},
      {306, R"({"target":["alice"]})", {"ban 0"}},
      {312, R"({"operator":"bob"})", {}},
      {314, R"({"target":["alice"],"muteDuration":"600"})", {"temp-ban 1 600"}},
      {314, R"({"target":["bob"],"muteDuration":600})", {}},
      {315, R"({"target":["alice"],"targetTag":"red"})", {"temp-ban 0 0", "temp-ban 0 0"}},
      {316, "{" + bob + "}", {"member bob/2"}},
      {321, R"({"targetTag":"red","muteDuration":5})", {"temp-ban 1 5"}},
      {321, R"({"targetTag":"blue","muteDuration":5})", {}},
      {322, R"({"targetTag":"red"})", {"temp-ban 0 0"}},
      {323, R"({"msgId":"m1","msgTime":1700000000000})", {"revoke m1 1700000000000"}},
      {325, R"({"tags":["x","y"]})", {"tags x y"}},
      {326, R"({"previousRole":3,)" + bob + "}", {"role 3 bob/2"}},
  };
  for (const auto& [id, data, events] : kCases) EXPECT_EQ(Notify(id, data), events) << id << data;
}

TEST_F(V2NotificationTest, KeepsTheRoomInformationCurrent) {
  ASSERT_EQ(Room().onlineUserCount, 1u);
  EXPECT_THAT(Notify(301, R"({"member":{"accountId":"bob"}})"), ElementsAre("enter bob/0"));
  EXPECT_THAT(Notify(301, R"({"member":{"accountId":"alice"}})"), ElementsAre("enter alice/0"));
  // Two entries were told, but alice was counted already, so the count goes only from 1 to 2.
  EXPECT_EQ(Room().onlineUserCount, 2u);
  // Only the first target counts: carol raises no event and the number falls by one.
  EXPECT_THAT(Notify(302, R"({"target":["bob","carol"]})"), ElementsAre("exit bob"));
  EXPECT_EQ(Room().onlineUserCount, 1u);
  // The second round finds the count at 0, where it must stay and not wrap round.
  for (int i = 0; i < 2; ++i)
    EXPECT_THAT(Notify(313, R"({"target":["x"]})"), ElementsAre("exit x"));
  EXPECT_EQ(Room().onlineUserCount, 0u);

  EXPECT_THAT(Notify(312, R"({"roomInfo":{"roomName":"New","queueLevel":1}})"),
              ElementsAre("room New"));
  // Fields that are absent keep their values: the name is still "New" and the queue level 1.
  EXPECT_THAT(Notify(312, R"({"roomInfo":{"announcement":"Hello"}})"), ElementsAre("room New"));
  EXPECT_EQ(Room().announcement, "Hello");
  EXPECT_EQ(Room().queueLevelMode, 1);

  EXPECT_THAT(Notify(318, R"({"operator":"bob"})"), ElementsAre("room-ban 1"));
  EXPECT_TRUE(Room().chatBanned);
  EXPECT_THAT(Notify(319, R"({"operator":"bob"})"), ElementsAre("room-ban 0"));
  EXPECT_FALSE(Room().chatBanned);
}

TEST_F(V2NotificationTest, QueueChangesFillTheAttachmentAndReachTheQueueListener) {
  // The change is JSON inside a JSON string. std::quoted puts a backslash before each quote, so
  // {"_e":"DROP"} becomes "{\"_e\":\"DROP\"}".
  const auto change = [](const std::string& json) {
    std::ostringstream data;
    data << R"({"queueChange":)" << std::quoted(json) << "}";
    return data.str();
  };
  // Values become texts, such as 7 and true, and the keys of a kvObject come out sorted. A change
  // that cannot be read, down to a lower-case "offer", still arrives as a message, with type 0 and
  // no event.
  const struct {
    int id;
    std::string data;
    int type;
    Events events;
  } kCases[] = {
      {317, change(R"({"_e":"OFFER","key":"k","content":7})"), 1, {"offer k=7"}},
      {317, change(R"({"_e":"POLL","key":"k"})"), 2, {"poll k="}},
      {317, change(R"({"_e":"DROP"})"), 3, {"drop"}},
      {320, change(R"({"_e":"PARTCLEAR","kvObject":{"k":true}})"), 4, {"clear k=true"}},
      {320, change(R"({"_e":"BATCH_UPDATE","kvObject":{"b":"2","a":"1"}})"), 5, {"update a=1 b=2"}},
      {324,
       change(R"({"_e":"BATCH_OFFER","elements":[{"key":"k","value":"v","accid":"bob"}]})"),
       6,
       {"batch k=v@bob/"}},
      {317, change(R"({"_e":"offer"})"), 0, {}},
      {317, change(R"({"key":"k"})"), 0, {}},
      {317, change("{"), 0, {}},
      {317, R"({"operator":"bob"})", 0, {}},
  };
  for (const auto& [id, data, type, events] : kCases) {
    SCOPED_TRACE(data);
    EXPECT_EQ(Notify(id, data), events);
    const auto attachment =
        kstd::dynamic_pointer_cast<v2::V2KIVChatroomQueueNotificationAttachment>(last.attachment);
    ASSERT_TRUE(attachment);
    EXPECT_EQ(attachment->queueChangeType, type);
    std::ostringstream elements;
    Describe(elements, attachment->elements);
    // The attachment must hold the same elements as the event: " k=7" ends "offer k=7". Without an
    // event it must hold none.
    EXPECT_THAT(events.empty() ? "" : events[0], testing::EndsWith(elements.str()));
  }
  EXPECT_THAT(Log(), HasSubstr("Missing _e type field in queue change notification attachment"));

  StopListeningToTheQueue();
  EXPECT_THAT(Notify(kCases[0].id, kCases[0].data), IsEmpty());
}

TEST_F(V2NotificationTest, AnUnknownNotificationIsNotDelivered) {
  // Notify would throw here, because it expects a message.
  Push(Notification(309, R"({"operator":"bob"})"));
  EXPECT_TRUE(Settle().empty());
}

TEST_F(V2NotificationTest, ATagsPushCountsOnlyAsAnArrayOfTexts) {
  EXPECT_THAT(PushTags(R"(["x","y"])"), ElementsAre("tags x y"));
  // One item that is not a text spoils the whole array: "a" is not reported alone.
  for (const char* text : {"", "{}", "[", R"(["a",1])"}) EXPECT_THAT(PushTags(text), IsEmpty());
}

}  // namespace
}  // namespace kiv_test
