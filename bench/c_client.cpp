/*
 * Turns the callbacks of the C interface into the blocking calls that the benchmark times. The
 * constructor registers callbacks that add to a tally, and Enter, Send and Leave start their
 * operation inside Await, which returns once that tally has grown by one. Logins, acknowledgements
 * and exits share one tally, so only one operation may be under way at a time. Pushed messages go
 * to a tally of their own and cannot end such a wait.
 */
#include <kiv/chatroom.h>

#include <cstdio>
#include <cstdlib>

#include "bench/clients.h"

namespace kiv_bench {
namespace {

void RequireSuccess(int code) {
  if (code == KIV_CHATROOM_OK) return;
  std::fprintf(stderr, "bench: the C interface answered %d\n", code);
  std::_Exit(EXIT_FAILURE);
}

// Casts back to the type that was registered. The pointer leads into the client object, which must
// therefore outlive its callbacks.
void Count(const void* tally) { static_cast<Tally*>(const_cast<void*>(tally))->Add(); }

class CClient final : public Client {
 public:
  explicit CClient(const ClientSettings& settings)
      : login_(R"({"app_key": "bench", "token": "secret", "accid": ")" + std::string(kAccount) +
               R"(", "address": [")" + settings.server.link_address() +
               R"("], "app_data_path": ")" + settings.data_folder + R"(", "log_level": )" +
               std::to_string(settings.log_level) + "}"),
        server_(R"({"private_config": {"nego_key_enca_key_parta": ")" +
                settings.server.key_modulus() + R"(", "nego_key_enca_key_partb": "10001"}})") {
    kiv_chatroom_init(nullptr);
    kiv_chatroom_reg_enter_cb(
        nullptr,
        [](int64_t, int step, int code, const char*, const char*, const void* tally) {
          RequireSuccess(code);
          // The callback reports several steps of entering. Counting an earlier one would let
          // Enter return before the login.
          if (step == KIV_CHATROOM_STEP_LOGIN) Count(tally);
        },
        &answered_);
    kiv_chatroom_reg_send_msg_ack_cb(
        nullptr,
        [](int64_t, int code, const char*, const char*, const void* tally) {
          RequireSuccess(code);
          Count(tally);
        },
        &answered_);
    kiv_chatroom_reg_exit_cb(
        nullptr, [](int64_t, int, int, const char*, const void* tally) { Count(tally); },
        &answered_);
    kiv_chatroom_reg_receive_msg_cb(
        nullptr, [](int64_t, const char*, const char*, const void* tally) { Count(tally); },
        &received);
  }

  void Enter(uint64_t room) override {
    answered_.Await(1, [&] {
      // A refusal ends the process here, so that Await is not left waiting for a login.
      if (!kiv_chatroom_independent_enter2(Id(room), login_.c_str(), server_.c_str())) {
        RequireSuccess(KIV_CHATROOM_NO_ROOM);
      }
    });
  }

  void Send(uint64_t room, const std::string& text) override {
    // The text is pasted in unescaped, so it must hold no quotes, backslashes or control
    // characters.
    const std::string message = R"({"msg_type": 0, "client_msg_id": ")" + std::to_string(++sent_) +
                                R"(", "body": ")" + text + R"("})";
    answered_.Await(1, [&] { kiv_chatroom_send_msg(Id(room), message.c_str()); });
  }

  void Leave(uint64_t room) override {
    answered_.Await(1, [&] { kiv_chatroom_exit(Id(room)); });
  }

 private:
  static int64_t Id(uint64_t room) { return static_cast<int64_t>(room); }

  // Built once, so that the timed Enter does not include composing them.
  const std::string login_;
  const std::string server_;
  Tally answered_;
  uint64_t sent_ = 0;
};

}  // namespace

std::unique_ptr<Client> MakeCClient(const ClientSettings& settings) {
  return std::make_unique<CClient>(settings);
}

}  // namespace kiv_bench
