#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <json/value.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "kiv/chatroom.h"
#include "tests/server/chat_service.h"
#include "tests/support/files.h"
#include "tests/support/wait.h"

namespace kiv_test {

inline constexpr int64_t kRoom = 7001;
inline constexpr char kAppKey[] = "app-key-5e3c7";
inline constexpr char kToken[] = "token-91d4f";

// One call of a callback. Fields that its form lacks stay empty.
struct Event {
  int64_t room = 0;
  int code = 0;
  std::string text;    // "<null>" for a null pointer.
  int64_t detail = 0;  // The step, the exit reason or the count.
  std::thread::id thread = std::this_thread::get_id();
};

Json::Value ParseJson(const std::string& text);
// As the library writes results.
std::string Styled(const std::string& json);
// `changes`, a JSON object, laid over `base`. A null member removes the key.
std::string Merged(Json::Value base, const std::string& changes);

// An application of the C interface, initialised, with every callback leading into an inbox and a
// local server to talk to.
class CAppTest : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The texts that reach the server as "alice", with `changes` laid over them.
  std::string LoginText(const std::string& changes = "{}") const;
  std::string EnterData(const std::string& changes = "{}") const;
  static std::string ServerConfig();

  bool StartEnter(int64_t room = kRoom, const std::string& login_changes = "{}");
  // Enters and waits for the login. Answers the room's link.
  std::shared_ptr<LinkConnection> Enter(int64_t room = kRoom,
                                        const std::string& login_changes = "{}");
  // The next enter callbacks, as "(2,200) (3,200) (5,200)".
  std::string NextSteps(size_t count);
  // Returns when the room has handled all that the server has sent to it so far.
  void Settle(int64_t room = kRoom);

  std::string Log() const;
  size_t CountInLog(const std::string& text) const;

  // Per-call callbacks, whose user data is an Inbox<Event>.
  static void OnResult(int64_t room, int code, const char* result, const char* text,
                       const void* to);
  static void OnDone(int64_t room, int code, const char* text, const void* to);
  static void OnCount(int64_t room, int code, uint64_t count, const char* text, const void* to);

  ChatService server;
  TempDir data;
  Inbox<Event> enters, exits, conditions, acks, messages, batches, notifications, tag_changes;
  Inbox<Event> results;

 private:
  mutable std::mutex log_mutex_;
  std::string log_;
};

}  // namespace kiv_test
