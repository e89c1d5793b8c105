/*
 * Exercises the ways out of a chatroom through the library's C interface: an exit call, a kick
 * from the test server, and the clean-up of the whole library. Callbacks feed event queues of the
 * inherited fixture, and each test reads them in order, so an event left unread shifts what later
 * reads return. Tests that look for leftovers take a baseline of threads after a first clean-up
 * and compare against it after each round. The last test overlaps enters, exits, pushed messages
 * and other exports from several threads and from inside callbacks.
 */
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <iterator>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include "tests/c_app/c_app_test.h"
#include "tests/support/process.h"

namespace kiv_test {
namespace {

using room_command::kEnter;

class Leaving : public CAppTest {
 protected:
  // Code, reason and text of the next exit callback.
  std::tuple<int, int, std::string> NextExit() {
    // One Pop supplies all three values, so that code, reason and text belong to the same
    // callback. The tests tell the texts "<null>" and "" apart.
    const Event exit = exits.Pop();
    return {exit.code, exit.detail, exit.text};
  }

  // Cleans up, and lists the process's threads once the library's last one has gone.
  static std::vector<pid_t> ThreadsAfterCleanUp() {
    // The clean-up has to come first, or the library's own threads would be in the baseline and a
    // later leak of them would go unseen.
    kiv_chatroom_cleanup(nullptr);
    // The timer thread ends a moment after its last holder lets it go.
    const auto timer_thread_gone = [] {
      // Linux keeps at most 15 characters of a thread's name, and this is exactly 15, so a longer
      // spelling would never match.
      return !std::ranges::count(ThreadNames(), std::string("global_timer_th"));
    };
    // An ASSERT would not compile here, because the function returns a value. The list is returned
    // even if the wait fails.
    EXPECT_TRUE(WaitUntil(timer_thread_gone)) << testing::PrintToString(ThreadNames());
    return ThreadIds();
  }
};

TEST_F(Leaving, AnswersInEveryStateOfTheRoom) {
  kiv_chatroom_exit(kRoom);
  // The size is read without waiting, so the callback must already have run inside the exit call.
  EXPECT_EQ(exits.size(), 1u);
  EXPECT_EQ(NextExit(), std::tuple(200, 0, "<null>"));

  auto link = Enter();
  kiv_chatroom_exit(kRoom);
  EXPECT_EQ(server.Expect(kRoomService, room_command::kExit).body, "");
  EXPECT_EQ(NextExit(), std::tuple(200, 0, ""));
  EXPECT_TRUE(link->WaitClosed());

  // The link goes down under the exit request.
  link = Enter();
  // The server closes the link instead of replying, so the pending exit has to end by the loss of
  // the link, with 415 rather than 200.
  server.On(kRoomService, room_command::kExit, [](const Request& exit) { exit.link->Close(); });
  kiv_chatroom_exit(kRoom);
  EXPECT_EQ(NextExit(), std::tuple(415, 0, ""));

  // With no answer to the login request, the room stays half entered for as long as the test
  // needs.
  server.Ignore(kRoomService, kEnter);
  StartEnter();
  // Waiting for the request makes sure that the exit comes after the login has been sent, not
  // before.
  const Request login = server.Expect(kRoomService, kEnter);
  kiv_chatroom_exit(kRoom);
  EXPECT_EQ(NextExit(), std::tuple(20001, 0, "<null>"));
  // The answer to the login now comes too late. It may close the link, but it must not produce a
  // login result.
  server.HandleAsUsual(login);
  EXPECT_TRUE(login.link->WaitClosed());
  // Enter reads the steps of its own login, so the two left over are steps 2 and 3 of the
  // unanswered one. A late step 5 would make three.
  EXPECT_EQ(enters.size(), 2u) << "no login result after the exit";
  // Four exits were called, but the room never entered and the room still logging in send no
  // request.
  EXPECT_EQ(server.Count(kRoomService, room_command::kExit), 2u);
}

TEST_F(Leaving, ByAKickReportsTheReasonOnce) {
  for (const int reason : {2, 3, 77}) {
    const auto link = Enter();
    // The length 8 is given so that the zero byte and "rest" go into the packet. The callback gets
    // a C string, which ends at the zero, hence "bye".
    const std::string kick = Encode({.service = kRoomService,
                                     .command = room_command::kKicked,
                                     .body = Writer().U32(reason).Text({"bye\0rest", 8})});
    // Both copies go out in one write, so the second is right behind the first when the room is
    // taken down.
    link->SendBytes(kick + kick);
    EXPECT_EQ(NextExit(), std::tuple(200, reason, "bye"));
    EXPECT_EQ(kiv_chatroom_get_login_state(kRoom), KIV_CHATROOM_STATE_LOGGED_OUT);
    EXPECT_TRUE(link->WaitClosed());
  }
  kiv_chatroom_cleanup(nullptr);
  // Each round read one exit, so anything here would be the answer to a second copy or to the
  // clean-up itself.
  EXPECT_TRUE(exits.empty());
  EXPECT_TRUE(conditions.empty());
  // Of the six kicks sent, with three different reasons, just one may log this line.
  EXPECT_EQ(CountInLog("exit, error : 200, reason : kicked by manager"), 1u);
}

TEST_F(Leaving, LetsTheExitCallbackEnterAgain) {
  std::function<void()> enter_again = [this] { EXPECT_TRUE(StartEnter()); };
  // A C callback cannot be a lambda with captures, so the fixture is reached through the user data
  // pointer, which leads to enter_again.
  kiv_chatroom_reg_exit_cb(
      nullptr,
      [](int64_t, int, int, const char*, const void* task) {
        kiv_chatroom_cleanup(nullptr);  // Forbidden here, and so without effect.
        (*static_cast<const std::function<void()>*>(task))();
      },
      &enter_again);
  Enter();
  for (int round = 0; round < 3; ++round) {
    kiv_chatroom_exit(kRoom);
    // Nobody enters in this loop but the exit callback, so these steps show that its enter went
    // all the way through.
    EXPECT_EQ(NextSteps(3), "(2,200) (3,200) (5,200)");
    Settle();
  }
  // The callback holds a pointer to the local enter_again, so the library is cleaned up while that
  // object still exists.
  kiv_chatroom_cleanup(nullptr);
}

TEST_F(Leaving, ByCleanUpLeavesNoThreadAndNoDescriptor) {
  const std::vector<pid_t> threads = ThreadsAfterCleanUp();
  const size_t descriptors = DescriptorCount();

  for (int round = 0; round < 2; ++round) {
    kiv_chatroom_init(nullptr);
    // Init and clean-up are each repeated on purpose. Neither repetition may leave a thread or a
    // descriptor behind.
    kiv_chatroom_init(nullptr);
    {
      // The inner scope ends the server's life before the counts are compared. Otherwise its own
      // threads and descriptors would look like leaks.
      ChatService own_server;
      const std::string login =
          LoginText(R"({"accid": "", "address": [")" + own_server.address() + "\"]}");
      for (const int64_t room : {1, 2, 3}) {
        kiv_chatroom_enter_with_anoymity2(room, login.c_str(), nullptr, ServerConfig().c_str());
        EXPECT_EQ(NextSteps(3), "(2,200) (3,200) (5,200)");
      }
      // One room is left by an exit, so the clean-up still finds rooms 1 and 2 entered.
      kiv_chatroom_exit(3);
      exits.Pop();
      kiv_chatroom_cleanup(nullptr);
      kiv_chatroom_cleanup(nullptr);
    }
    // The exit of room 3 was taken above, so an empty queue means that the clean-up reports no
    // exit for the rooms it takes down.
    EXPECT_TRUE(exits.empty());
    EXPECT_TRUE(WaitUntil([&] { return ThreadsBeyond(threads).empty(); }))
        << testing::PrintToString(ThreadsBeyond(threads));
    EXPECT_EQ(DescriptorCount(), descriptors);
  }
  // The loop calls init four times, yet two of these lines are expected.
  EXPECT_EQ(CountInLog("chatroom begin"), 2u) << "the log callback outlives the clean-up";
}

// One thread of the application enters new rooms, one after another, while another cleans up.
TEST_F(Leaving, ByCleanUpTakesDownOrRefusesEveryEnterThatOverlapsIt) {
  constexpr int kRounds = 12;
  constexpr int64_t kRooms = 100;
  const std::vector<pid_t> threads = ThreadsAfterCleanUp();
  const std::string login = LoginText(R"({"accid": ""})");
  const std::string config = ServerConfig();
  int refused_in_all = 0;
  for (int round = 0; round < kRounds; ++round) {
    kiv_chatroom_init(nullptr);
    std::atomic<bool> cleaned_up = false;
    std::atomic<int> entered = 0;
    // This and the next two are plain variables: the entering thread writes them, and they are
    // read here only after the join. The two above are read while both threads run, and so are
    // atomic.
    int refused = 0;
    int64_t last_room = 0;
    bool last_entered = false;
    std::thread entering([&] {
      // Rooms go 1, 2, up to 100 and then 1 again, as 100 % 100 + 1 is 1. The flag is looked at
      // only between enters, so one enter may still finish after it is set.
      for (int64_t room = 1; !cleaned_up; room = room % kRooms + 1) {
        last_room = room;
        last_entered =
            kiv_chatroom_enter_with_anoymity2(room, login.c_str(), nullptr, config.c_str());
        last_entered ? ++entered : ++refused;
      }
    });
    // Some rooms must be entered before the clean-up starts, so that it has something to take down
    // while further enters arrive.
    EXPECT_TRUE(WaitUntil([&] { return entered >= 3; }));
    kiv_chatroom_cleanup(nullptr);
    cleaned_up = true;
    // The id has to be read before the join, after which the thread object no longer has one.
    const std::thread::id entering_id = entering.get_id();
    // Joining comes before the first ASSERT, because returning with a joinable std::thread would
    // terminate the process.
    entering.join();

    // An exit is answered at once, and here, only in a room that is not entered. The last enter
    // may have come after the clean-up had returned, and so have kept its room.
    for (int64_t room = 1; room <= kRooms; ++room) {
      if (last_entered && room == last_room) continue;
      kiv_chatroom_exit(room);
      const std::vector<Event> exit = exits.Drain();
      ASSERT_EQ(exit.size(), 1u) << "room " << room << " is left in round " << round;
      EXPECT_EQ(std::tuple(exit[0].code, exit[0].text, exit[0].thread),
                std::tuple(200, "<null>", std::this_thread::get_id()));
    }
    // If the last enter kept its room, the library is running again, and its threads would fail
    // the check below. One more clean-up takes that room down.
    if (last_entered) {
      kiv_chatroom_init(nullptr);
      kiv_chatroom_cleanup(nullptr);
    }
    EXPECT_TRUE(WaitUntil([&] { return ThreadsBeyond(threads).empty(); }))
        << testing::PrintToString(ThreadsBeyond(threads));

    int answered_refusals = 0;
    for (const Event& step : enters.Drain()) {
      // A refusal is answered inside the enter call, on the entering thread. Steps from other
      // threads belong to enters that were accepted.
      if (step.thread != entering_id) continue;
      EXPECT_EQ(std::pair(step.detail, step.code), std::pair(int64_t{1}, 20000));
      ++answered_refusals;
    }
    EXPECT_EQ(answered_refusals, refused);
    refused_in_all += refused;
  }
  // Without a single refusal the rounds would have passed without testing the overlap.
  EXPECT_GT(refused_in_all, 0) << "no enter overlapped a clean-up";
}

TEST_F(Leaving, TheProcessWithoutCleanUpIsHarmless) {
  // The statement runs in a child process, where exit() runs the static destructors while a room
  // is still entered. HasFailure turns a failed Enter into a non-zero exit code.
  EXPECT_EXIT(
      {
        Enter();
        exit(HasFailure());
      },
      testing::ExitedWithCode(0), "");
}

TEST_F(Leaving, TasksRunOnTheCallbackThreadOnlyBetweenEnterAndCleanUp) {
  const auto post = [this](int number) {
    kiv_sdk_docallback_async([this, number] { results.Push({.code = number}); });
  };
  post(1);
  StartEnter();
  post(2);
  kiv_chatroom_cleanup(nullptr);
  post(3);
  // The call returns nothing, so a caller cannot learn that its task was dropped. The operand of
  // decltype is not evaluated, so no task is posted here.
  static_assert(std::is_void_v<decltype(kiv_sdk_docallback_async({}))>);
  // Nothing waits here: task 2 must have run by the time the clean-up returned, and tasks 1 and 3
  // must never run.
  const std::vector<Event> ran = results.Drain();
  ASSERT_EQ(ran.size(), 1u);
  EXPECT_EQ(ran[0].code, 2);
  EXPECT_NE(ran[0].thread, std::this_thread::get_id());
}

TEST_F(Leaving, ATaskThatThrowsOnTheCallbackThreadEndsThere) {
  StartEnter();
  kiv_sdk_docallback_async([] { throw std::runtime_error("the application's own"); });
  // An int is not a std::exception, so a handler for that type alone would let it through, and it
  // would terminate the process.
  kiv_sdk_docallback_async([] { throw 7; });
  // This task can run only if the callback thread has outlived both exceptions.
  kiv_sdk_docallback_async([this] { results.Push({.code = 1}); });
  EXPECT_EQ(results.Pop().code, 1);
}

// What one of the threads, or one of the callbacks, of the next test does: in turn, each export
// that it does not call otherwise, except the clean-up. Registrations replace only callbacks that
// the test does not listen to.
void UseRoom(int64_t room) {
  using Use = void (*)(int64_t room);
  static constexpr Use kUses[] = {
      [](int64_t room) { kiv_chatroom_send_msg(room, R"({"body": "hello"})"); },
      [](int64_t room) { kiv_chatroom_get_info_async(room, nullptr, nullptr, nullptr); },
      [](int64_t room) {
        kiv_chatroom_update_room_info_async(room, R"({"name": "n"})", true, "", "", nullptr,
                                            nullptr);
      },
      [](int64_t room) {
        kiv_chatroom_get_msg_history_online_async(room, R"({"start": 0, "limit": 5})", nullptr,
                                                  nullptr, nullptr);
      },
      [](int64_t room) {
        kiv_chatroom_get_msg_history_by_tags_online_async(
            room, R"({"tags": "t", "start": 0, "end": 9, "limit": 5})", nullptr, nullptr, nullptr);
      },
      [](int64_t room) {
        kiv_chatroom_get_members_online_async(room, R"({"type": 0, "offset": 0, "limit": 5})",
                                              nullptr, nullptr, nullptr);
      },
      [](int64_t room) {
        kiv_chatroom_get_members_by_tag_online_async(
            room, R"({"tag": "t", "offset": 0, "limit": 5})", nullptr, nullptr, nullptr);
      },
      [](int64_t room) {
        kiv_chatroom_get_members_by_ids_online_async(room, R"(["bob"])", nullptr, nullptr, nullptr);
      },
      [](int64_t room) {
        kiv_chatroom_query_members_count_by_tag_async(room, "t", nullptr, nullptr, nullptr);
      },
      [](int64_t room) {
        kiv_chatroom_set_member_attribute_async(
            room, R"({"account_id": "bob", "attribute": 1, "opt": true})", nullptr, nullptr,
            nullptr);
      },
      [](int64_t room) {
        kiv_chatroom_kick_member_async(room, "bob", "", nullptr, nullptr, nullptr);
      },
      [](int64_t room) {
        kiv_chatroom_temp_mute_member_async(room, "bob", 1, false, "", nullptr, nullptr, nullptr);
      },
      [](int64_t room) {
        kiv_chatroom_temp_mute_member_by_tag_async(room, "t", 1, false, "", "", nullptr, nullptr,
                                                   nullptr);
      },
      [](int64_t room) {
        kiv_chatroom_update_my_role_async(room, R"({"nick": "Al"})", false, "", "", nullptr,
                                          nullptr);
      },
      [](int64_t room) { kiv_chatroom_update_location_async(room, {}, nullptr, nullptr, nullptr); },
      [](int64_t room) {
        kiv_chatroom_update_tags_async(room, {"[]", "", false, ""}, nullptr, nullptr, nullptr);
      },
      [](int64_t room) {
        kiv_chatroom_queue_offer_async(room, "k", "v", nullptr, nullptr, nullptr);
      },
      [](int64_t room) { kiv_chatroom_queue_poll_async(room, "k", nullptr, nullptr, nullptr); },
      [](int64_t room) { kiv_chatroom_queue_list_async(room, nullptr, nullptr, nullptr); },
      [](int64_t room) { kiv_chatroom_queue_header_async(room, nullptr, nullptr, nullptr); },
      [](int64_t room) { kiv_chatroom_queue_drop_async(room, nullptr, nullptr, nullptr); },
      [](int64_t room) {
        kiv_chatroom_batch_upate_async(room, R"([{"key": "k", "value": "w"}])", false, "", nullptr,
                                       nullptr, nullptr);
      },
      [](int64_t room) { kiv_chatroom_get_robots_async(room, 0, nullptr, nullptr, nullptr); },
      [](int64_t room) { kiv_chatroom_query_all_robots_block(room, nullptr); },
      [](int64_t room) { free(kiv_chatroom_query_robot_by_accid_block(room, "r")); },
      [](int64_t room) { kiv_chatroom_set_msgs_batch_report(room % 2 == 0); },
      [](int64_t) {
        kiv_chatroom_set_proxy(KIV_CHATROOM_PROXY_NONE, nullptr, 0, nullptr, nullptr);
      },
      [](int64_t room) { kiv_chatroom_get_login_state(room); },
      [](int64_t room) {
        kiv_sdk_docallback_async([room] { kiv_chatroom_get_login_state(room); });
      },
      [](int64_t) { kiv_chatroom_init(nullptr); },
      [](int64_t) {
        kiv_chatroom_reg_link_condition_cb(nullptr, nullptr, nullptr);
        kiv_chatroom_reg_send_msg_ack_cb(nullptr, nullptr, nullptr);
        kiv_chatroom_reg_receive_msgs_cb(nullptr, nullptr, nullptr);
        kiv_chatroom_reg_receive_notification_cb(nullptr, nullptr, nullptr);
        kiv_chatroom_reg_tags_changed_cb(nullptr, nullptr, nullptr);
        kiv_chatroom_reg_custom_token_cb(nullptr, nullptr, nullptr);
        kiv_chatroom_reg_request_login_token_cb(nullptr, nullptr, nullptr);
        kiv_chatroom_reg_request_login_extension_cb(nullptr, nullptr, nullptr);
        kiv_chatroom_reg_sdk_log_cb(nullptr, nullptr);
      },
  };
  // All threads and callbacks share the counter, so consecutive calls differ whoever makes them.
  // With 31 entries, turns 0, 31 and 62 make the same call, and an unsigned counter may wrap.
  static std::atomic<unsigned> turn = 0;
  kUses[turn++ % std::size(kUses)](room);
}

TEST_F(Leaving, WhileThreadsAndCallbacksKeepCallingIsSafe) {
  constexpr int kRooms = 3;
  // The callback uses the next room rather than its own: 1 leads to 2, 2 to 3, and 3 back to 1.
  static constexpr auto kOnMessage = [](int64_t room, const char*, const char*, const void*) {
    UseRoom(room % kRooms + 1);
  };
  static std::atomic<int> logins;
  // A static keeps its value if the test is repeated in one process, and an old count would end
  // the wait below at once.
  logins = 0;
  server.SetNotifications(true);
  kiv_chatroom_reg_enter_cb(
      nullptr,
      [](int64_t room, int step, int code, const char*, const char*, const void*) {
        UseRoom(room);
        // Every third completed login leaves its room again from inside the enter callback.
        if (step == 5 && code == 200 && ++logins % 3 == 0) kiv_chatroom_exit(room);
      },
      nullptr);
  kiv_chatroom_reg_exit_cb(
      nullptr, [](int64_t room, int, int, const char*, const void*) { UseRoom(room); }, nullptr);

  std::atomic<bool> stop = false;
  // Declared after the flag and so destroyed before it: the destructors join the threads while the
  // flag they read still exists.
  std::vector<std::jthread> threads;
  const auto keep_doing = [&](std::chrono::milliseconds pause, std::function<void(int64_t)> work) {
    threads.emplace_back([&stop, pause, work] {
      for (int64_t turn = 0; !stop; ++turn) {
        work(turn % kRooms + 1);
        std::this_thread::sleep_for(pause);
      }
    });
  };
  using namespace std::chrono_literals;
  // Two threads of each kind let every kind of call overlap with itself.
  for (int twice = 0; twice < 2; ++twice) {
    // Each way to enter in turn. The server's key, once given, serves those that take none.
    keep_doing(3ms, [this, form = 0](int64_t room) mutable {
      const std::string login = LoginText(R"({"log_level": 3})");
      const char* const info = R"({"enable_location": true})";
      switch (form++ % 5) {
        case 0:
          StartEnter(room, R"({"enable_location": true, "log_level": 3})");
          break;
        case 1:
          kiv_chatroom_enter(
              room, EnterData(R"({"5": )" + std::to_string(room) + R"(, "103": 3})").c_str(), info);
          break;
        case 2:
          kiv_chatroom_enter_with_anoymity(room, login.c_str(), info);
          break;
        case 3:
          kiv_chatroom_enter_with_anoymity2(room, login.c_str(), info, ServerConfig().c_str());
          break;
        default:
          kiv_chatroom_independent_enter(room, login.c_str());
      }
    });
    keep_doing(1ms, UseRoom);
    // Exits are far rarer than enters, every 47 ms against 3 ms, which leaves logins time to
    // complete.
    keep_doing(47ms, [](int64_t room) { kiv_chatroom_exit(room); });
  }
  keep_doing(1ms, [this](int64_t room) {
    // The callback is registered anew before each push, while earlier messages may still be on
    // their way to it.
    kiv_chatroom_reg_receive_msg_cb(nullptr, kOnMessage, nullptr);
    server.PushMessage(room, {{13, "hello"}});
  });
  // This must not be an ASSERT: returning before stop is set would leave the destructors joining
  // threads that never end.
  EXPECT_TRUE(WaitUntil([] { return logins >= 40; }, 90s));
  stop = true;
}

}  // namespace
}  // namespace kiv_test
