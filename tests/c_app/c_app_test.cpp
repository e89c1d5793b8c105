/*
 * Implements the fixture that drives the C interface against a local chat server. SetUp registers
 * the callbacks with inboxes as their user data, so what the library reports can be popped in
 * order by the test. The text builders produce login data that matches the server's account and
 * key, and Enter uses them to bring a room to its logged-in state. TearDown cleans the library up
 * before it detaches the log and looks at the server's complaints.
 */
#include "tests/c_app/c_app_test.h"

#include <json/json.h>

#include <sstream>

namespace kiv_test {
namespace {

// The enter-data key of a default build, as far as the cipher uses it.
constexpr char kEnterDataKey[] = "tov_qa_lamp_fix_wyrd_sun";

// Runs inside the library's callback, so the event's default thread id is that of the calling
// thread. A null text is stored as "<null>" to keep it apart from an empty one.
void Push(const void* inbox, int64_t room, int code, const char* text, int64_t detail = 0) {
  static_cast<Inbox<Event>*>(const_cast<void*>(inbox))
      ->Push({room, code, text ? text : "<null>", detail});
}

void OnContent(int64_t room, const char* content, const char*, const void* to) {
  Push(to, room, 0, content);
}

}  // namespace

// Malformed text makes the stream operator throw, so a broken literal does not pass for a null
// value.
Json::Value ParseJson(const std::string& text) {
  Json::Value json;
  std::istringstream(text) >> json;
  return json;
}

std::string Styled(const std::string& json) { return ParseJson(json).toStyledString(); }

// Replaces whole members and does not descend into them: {"a": 1, "b": {"x": 1, "y": 2}} with
// {"a": null, "b": {"x": 3}} laid over it gives {"b": {"x": 3}}.
std::string Merged(Json::Value base, const std::string& changes) {
  const Json::Value parsed = ParseJson(changes);
  for (const std::string& key : parsed.getMemberNames()) {
    base[key] = parsed[key];
    if (parsed[key].isNull()) base.removeMember(key);
  }
  return base.toStyledString();
}

// Registration comes before the init, so a callback that fires during it already has its inbox.
void CAppTest::SetUp() {
  server.SetNotifications(false);
  kiv_chatroom_reg_enter_cb(
      nullptr,
      [](int64_t room, int step, int code, const char* result, const char*, const void* to) {
        // The step travels in the event's detail field, where NextSteps finds it.
        Push(to, room, code, result, step);
      },
      &enters);
  kiv_chatroom_reg_exit_cb(
      nullptr,
      [](int64_t room, int code, int reason, const char* text, const void* to) {
        Push(to, room, code, text, reason);
      },
      &exits);
  kiv_chatroom_reg_link_condition_cb(
      nullptr,
      [](int64_t room, int condition, const char*, const void* to) {
        Push(to, room, condition, "");
      },
      &conditions);
  kiv_chatroom_reg_send_msg_ack_cb(
      nullptr,
      [](int64_t room, int code, const char* message, const char*, const void* to) {
        Push(to, room, code, message);
      },
      &acks);
  kiv_chatroom_reg_receive_msg_cb(nullptr, OnContent, &messages);
  kiv_chatroom_reg_receive_msgs_cb(nullptr, OnContent, &batches);
  kiv_chatroom_reg_receive_notification_cb(nullptr, OnContent, &notifications);
  kiv_chatroom_reg_tags_changed_cb(nullptr, OnContent, &tag_changes);
  // The user data is the fixture itself and not an inbox, because the line is appended to log_
  // under the mutex that Log takes too.
  kiv_chatroom_reg_sdk_log_cb(
      [](const char* line, const void* self) {
        auto* test = static_cast<CAppTest*>(const_cast<void*>(self));
        std::lock_guard lock(test->log_mutex_);
        test->log_ += line;
      },
      this);
  kiv_chatroom_init(nullptr);
}

// The log callback stays until the cleanup is over, so lines written by the cleanup are still
// collected. It must go then, since its user data is this fixture. The token and extension
// callbacks are reset for the tests that set them.
void CAppTest::TearDown() {
  kiv_chatroom_cleanup(nullptr);
  kiv_chatroom_reg_sdk_log_cb(nullptr, nullptr);
  kiv_chatroom_reg_custom_token_cb(nullptr, nullptr, nullptr);
  kiv_chatroom_reg_request_login_token_cb(nullptr, nullptr, nullptr);
  kiv_chatroom_reg_request_login_extension_cb(nullptr, nullptr, nullptr);
  EXPECT_THAT(server.violations(), testing::IsEmpty());
}

std::string CAppTest::LoginText(const std::string& changes) const {
  Json::Value login;
  login["app_key"] = kAppKey;
  login["accid"] = "alice";
  login["token"] = kToken;
  login["address"].append(server.address());
  login["app_data_path"] = data.path();
  login["log_level"] = 6;
  return Merged(login, changes);
}

std::string CAppTest::EnterData(const std::string& changes) const {
  Json::Value fields = ParseJson(R"({"2": "alice", "3": "device", "4": "room-pass", "26": "session",
      "103": 6, "106": 1, "107": 30000, "109": true, "111": {"4": 1}})");
  fields["1"] = kAppKey;
  fields["5"] = kRoom;
  fields["100"] = "[\"" + server.address() + "\"]";
  fields["102"] = data.path();
  fields["1000"] = kToken;
  fields["111"]["2"] = ServerKey::Default().part_a();
  fields["111"]["3"] = ServerKey::Default().part_b();
  // The changes go in before the text is enciphered, as nothing can be laid over the hex digits
  // afterwards.
  return ToHex(Encipher(Cipher::kAes192, kEnterDataKey, Merged(fields, changes)));
}

// Names the same server key, in the same version 1, as member 111 of the enter data.
std::string CAppTest::ServerConfig() {
  Json::Value config;
  config["private_config"]["nego_key_enca_key_parta"] = ServerKey::Default().part_a();
  config["private_config"]["nego_key_enca_key_partb"] = ServerKey::Default().part_b();
  config["private_config"]["nego_key_enca_key_version"] = 1;
  return config.toStyledString();
}

bool CAppTest::StartEnter(int64_t room, const std::string& login_changes) {
  return kiv_chatroom_independent_enter2(room, LoginText(login_changes).c_str(),
                                         ServerConfig().c_str());
}

// Takes the three steps, the connected condition and the server's enter request out of their
// inboxes, so a test that goes on from here finds only what came later.
std::shared_ptr<LinkConnection> CAppTest::Enter(int64_t room, const std::string& login_changes) {
  EXPECT_TRUE(StartEnter(room, login_changes));
  EXPECT_EQ(NextSteps(3), "(2,200) (3,200) (5,200)");
  EXPECT_EQ(conditions.Pop().code, KIV_CHATROOM_LINK_CONNECTED);
  return server.Expect(kRoomService, room_command::kEnter).link;
}

// Each event adds a space and a pair, such as " (2,200)", and the first space is cut off at the
// end. The count must be at least 1, because substr(1) throws on an empty string.
std::string CAppTest::NextSteps(size_t count) {
  std::string steps;
  for (const Event& step : enters.Take(count)) {
    steps += " (" + std::to_string(step.detail) + "," + std::to_string(step.code) + ")";
  }
  return steps.substr(1);
}

// The answer to a fresh request comes back behind what the server sent earlier, so its arrival
// shows that the earlier messages have been handled.
void CAppTest::Settle(int64_t room) {
  Inbox<Event> answer;
  kiv_chatroom_queue_list_async(room, nullptr, OnResult, &answer);
  EXPECT_EQ(answer.Pop().code, KIV_CHATROOM_OK);
}

std::string CAppTest::Log() const {
  std::lock_guard lock(log_mutex_);
  return log_;
}

size_t CAppTest::CountInLog(const std::string& text) const {
  const std::string log = Log();
  size_t count = 0;
  // The search resumes one character after a hit, so overlapping hits count: "aa" is found twice
  // in "aaa".
  for (size_t at = log.find(text); at != log.npos; at = log.find(text, at + 1)) ++count;
  return count;
}

void CAppTest::OnResult(int64_t room, int code, const char* result, const char* text,
                        const void* to) {
  // The error text has to be an empty string here and not null, whatever the code is.
  EXPECT_STREQ(text, "");
  Push(to, room, code, result);
}

void CAppTest::OnDone(int64_t room, int code, const char* text, const void* to) {
  Push(to, room, code, text);
}

void CAppTest::OnCount(int64_t room, int code, uint64_t count, const char* text, const void* to) {
  // The count is narrowed to the signed detail field that the events share.
  Push(to, room, code, text, static_cast<int64_t>(count));
}

}  // namespace kiv_test
