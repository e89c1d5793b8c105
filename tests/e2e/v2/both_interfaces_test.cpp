/*
 * Runs the C interface and the V2 interface side by side in one process and shuts one down while
 * the other goes on. Carol enters through the C functions, whose callbacks get the fixture as
 * their user pointer and pass codes, messages and log lines into its members. Alice is a V2
 * instance in the same room, so one pushed message can reach both. The tests differ in which
 * interface starts first and which is closed first.
 */
#include <mutex>
#include <string>

#include "kiv/chatroom.h"
#include "tests/e2e/v2/fixture.h"
#include "tests/support/process.h"

namespace kiv_test {
namespace {

// Carol uses the C interface. Her room is the first, so its core has the id of instance 1.
class BothInterfacesTest : public V2SdkTest {
 protected:
  // The callbacks hold a pointer to this fixture, so the C interface is shut down and each
  // callback is cleared before the members they write to are destroyed.
  void TearDown() override {
    kiv_chatroom_cleanup(nullptr);
    kiv_chatroom_reg_enter_cb(nullptr, nullptr, nullptr);
    kiv_chatroom_reg_receive_msg_cb(nullptr, nullptr, nullptr);
    kiv_chatroom_reg_sdk_log_cb(nullptr, nullptr);
  }

  void ListenToTheCLog() {
    kiv_chatroom_reg_sdk_log_cb(
        [](const char* line, const void* test) {
          // Log lines can come from library threads while the test reads the text through CLog.
          std::lock_guard lock(Self(test).c_log_mutex_);
          Self(test).c_log_ += line;
        },
        this);
  }
  std::string CLog() const {
    std::lock_guard lock(c_log_mutex_);
    return c_log_;
  }

  // Logs a line of the C interface's, on this thread, that names the room.
  static std::string Mark(int64_t room) {
    kiv_chatroom_get_login_state(room);
    return "login status, room:" + std::to_string(room) + "\r\n";
  }

  void CarolEnters(int64_t room = kRoomNumber) {
    kiv_chatroom_init(nullptr);
    kiv_chatroom_reg_enter_cb(
        nullptr,
        [](int64_t, int step, int code, const char*, const char*, const void* test) {
          // Other steps are dropped, so the Pop in CarolEnters gets the code of step 5 and not an
          // interim one.
          if (step == 5) Self(test).login_codes_.Push(code);
        },
        this);
    kiv_chatroom_reg_receive_msg_cb(
        nullptr,
        [](int64_t, const char* message, const char*, const void* test) {
          Self(test).received_.Push(message);
        },
        this);
    const std::string login = R"({"app_key":"key","accid":"carol","token":"t","address":[")" +
                              server.address() + R"("],"log_level":6,"app_data_path":")" +
                              data.path() + R"("})";
    const std::string config = R"({"private_config":{"nego_key_enca_key_version":1,)"
                               R"("nego_key_enca_key_parta":")" +
                               ServerKey::Default().part_a() + R"(","nego_key_enca_key_partb":")" +
                               ServerKey::Default().part_b() + R"("}})";
    ASSERT_TRUE(kiv_chatroom_independent_enter2(room, login.c_str(), config.c_str()));
    ASSERT_EQ(login_codes_.Pop(), kSuccess);
  }

  void ExpectCarolHears(const std::string& text) {
    server.PushMessage(kRoomNumber, PushedText(text, text));
    EXPECT_THAT(received_.Pop(), testing::HasSubstr(text));
  }

 private:
  static BothInterfacesTest& Self(const void* test) {
    return *static_cast<BothInterfacesTest*>(const_cast<void*>(test));
  }

  Inbox<int> login_codes_;
  Inbox<std::string> received_;
  mutable std::mutex c_log_mutex_;
  std::string c_log_;
};

TEST_F(BothInterfacesTest, TheCInterfaceGoesOnAfterUninit) {
  // Taken before either interface starts, so that whatever is left over at the end was started by
  // the library.
  const std::vector<pid_t> threads = ThreadIds();
  Init();
  CarolEnters();
  Instance idle, alice;
  alice.Enter(Params());
  ExpectCarolHears("to both");
  EXPECT_EQ(alice.messages.Pop().text, "to both");

  sdk.uninit();
  ExpectCarolHears("to carol");
  // A running room could live on what it already holds; entering a second one shows that the C
  // interface can still start something new after uninit.
  CarolEnters(kRoomNumber + 1);

  kiv_chatroom_cleanup(nullptr);
  // Polled, because threads may take a moment to vanish after cleanup returns.
  EXPECT_TRUE(WaitUntil([&] { return ThreadsBeyond(threads).empty(); }))
      << testing::PrintToString(ThreadsBeyond(threads));
}

TEST_F(BothInterfacesTest, EachLogCallbackHearsEveryLineWhileItIsSet) {
  using testing::HasSubstr;
  using testing::Not;
  for (const bool cFirst : {true, false}) {
    SCOPED_TRACE(cFirst ? "the C callback first" : "the V2 callback first");
    // Both logs keep their text across the two rounds, so each round needs its own numbers: 1001
    // and 1002, then 2001 and 2002. With the same numbers, the second round could match a line of
    // the first.
    const int64_t marks = cFirst ? 1000 : 2000;
    if (cFirst) {
      ListenToTheCLog();
      CarolEnters();
      Init();
    } else {
      Init();
      ListenToTheCLog();
      CarolEnters();
    }
    const std::string bothHear = Mark(marks + 1);
    sdk.uninit();
    const std::string onlyCHears = Mark(marks + 2);

    EXPECT_THAT(CLog(), HasSubstr(bothHear));
    EXPECT_THAT(CLog(), HasSubstr("[V2KIVChatroomSdkExportImpl::uninit] uninit environment"));
    EXPECT_THAT(CLog(), HasSubstr(onlyCHears));
    EXPECT_THAT(Log(), HasSubstr(bothHear));
    EXPECT_THAT(Log(), Not(HasSubstr(onlyCHears)));
    kiv_chatroom_cleanup(nullptr);
  }
}

TEST_F(BothInterfacesTest, InstancesGoOnAfterCleanup) {
  CarolEnters();
  Init();
  Instance idle, alice;
  alice.Enter(Params());

  kiv_chatroom_cleanup(nullptr);
  // Dropping the links makes alice connect again, which needs more of the library than an idle
  // link would. Her statuses start at 0 and run up to 5 without a new call to enter.
  server.CloseAll();
  EXPECT_EQ(alice.EventsUntil("success"), "0 1 2 3 4 5 entered success:42");
  server.PushMessage(kRoomNumber, PushedText("m", "to alice"));
  EXPECT_EQ(alice.messages.Pop().text, "to alice");
  EXPECT_TRUE(WaitForLog("message ID: m"));
}

}  // namespace
}  // namespace kiv_test
