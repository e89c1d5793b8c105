// Alice in her room, with callbacks that write down how her calls are answered.
#pragma once

#include <string>

#include "tests/e2e/v2/fixture.h"

namespace kiv_test {

inline std::string Describe(uint64_t number) { return std::to_string(number); }
inline std::string Describe(const kstd::string& text) { return std::string(text.view()); }
inline std::string Describe(const v2::V2KIVChatroomMember& member) {
  return Describe(member.accountId);
}
inline std::string Describe(const v2::V2KIVChatroomMessage& message) {
  return Describe(message.messageClientId);
}
inline std::string Describe(const v2::V2KIVChatroomQueueElement& element) {
  return Describe(element.key) + "=" + Describe(element.value);
}
inline std::string Describe(const v2::V2KIVChatroomSendMessageResult& result) {
  return Describe(result.message.text);
}

template <typename T>
std::string Describe(const kstd::vector<T>& list) {
  std::string text;
  for (const T& item : list) text += (text.empty() ? "" : ",") + Describe(item);
  return "[" + text + "]";
}

inline std::string Describe(const v2::V2KIVChatroomMemberListResult& page) {
  return Describe(page.memberList) + (page.finished ? " last" : " more") +
         " token:" + Describe(page.pageToken);
}

// The code, and then the check that failed, the request that failed or the status.
inline std::string Describe(const v2::V2KIVError& error) {
  std::string text = std::to_string(error.code);
  for (const char* name : {"api assert expression", "serviceID", "commandID", "chatroomStatus"}) {
    if (error.detail.find(name) != error.detail.end()) text += " " + Detail(error, name);
  }
  return text;
}

// Serves as any success or failure callback.
struct Recorder {
  template <typename... Result>
  void operator()(const Result&... result) const {
    answers->Push((std::string("ok") + ... + (" " + Describe(result))));
  }
  void operator()(const v2::V2KIVError& error) const { answers->Push(Describe(error)); }

  Inbox<std::string>* answers;
};

class V2ServiceTest : public V2RoomTest {
 protected:
  // A second answer to any call of the test would be left over.
  void TearDown() override {
    V2RoomTest::TearDown();
    EXPECT_THAT(answers.Drain(), testing::IsEmpty());
  }

  static v2::V2KIVChatroomMessage Text(const char* text) {
    return *v2::messageCreator().createTextMessage(text);
  }

  // Answers as `answers` would.
  std::string Send(const v2::V2KIVChatroomMessage& message,
                   const v2::V2KIVChatroomSendMessageParams& params = {}) {
    const auto keep = [this](const v2::V2KIVChatroomSendMessageResult& result) {
      sent = result;
      record(result);
    };
    sender->room().sendMessage(message, params, keep, record, {});
    return answers.Pop();
  }

  Tags ExpectMessage() { return server.Expect(kV2RoomService, room_command::kSendMessage).tags(); }
  size_t MessageCount() const { return server.Count(kV2RoomService, room_command::kSendMessage); }

  Inbox<std::string> answers;
  const Recorder record{&answers};
  Instance* sender = &alice;
  // Of the last Send() that succeeded.
  v2::V2KIVChatroomSendMessageResult sent;
};

}  // namespace kiv_test
