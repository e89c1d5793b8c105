#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "kiv/chatroom.h"
#include "tests/e2e/chaos/application.h"

namespace kiv_test {
namespace {

using std::memory_order_relaxed;
using Call = Ledger::Call;

constexpr int64_t kRoomCount = 6;

// Counts the callbacks of one kind.
class Events {
 public:
  void Add() { count_.fetch_add(1, memory_order_relaxed); }
  int count() const { return count_.load(memory_order_relaxed); }
  // Tells later whether there has been one since now.
  auto Watch() const {
    return [this, before = count()] { return count() > before; };
  }

 private:
  std::atomic<int> count_ = 0;
};

// The number is there twice, so that a damaged id is not taken for that of another message.
std::string MessageId(size_t number) {
  return "m-" + std::to_string(number) + "-" + std::to_string(number);
}

class CApplication final : public Application {
 public:
  explicit CApplication(Stage& stage);
  ~CApplication() override;

  void Act() override { ActIn(1 + static_cast<int64_t>(dice_.Below(kRoomCount))); }
  void MakeLastRequests() override;

 private:
  struct Room {
    Events login_ends, link_losses, exits;
  };
  struct Operation {
    const char* name;
    void (*make)(int64_t room, const void* call);
  };

  void RegisterCallbacks();
  void ActIn(int64_t room);
  // What a callback does besides keeping the books.
  void React(int64_t room);
  void Enter(int64_t room);
  void Exit(int64_t room);
  void Send(int64_t room);
  void MakeRequest(int64_t room);
  void CallWithoutAnswer(int64_t room);
  void OnAck(int code, const std::string& message);
  Call& Open(const std::string& name, int64_t room, std::function<bool()> excused,
             bool may_answer_again = false);

  static void OnDone(int64_t room, int code, const char*, const void* call) {
    static_cast<Call*>(const_cast<void*>(call))->Answer(code == KIV_CHATROOM_OK);
    self_->React(room);
  }
  static void OnResult(int64_t room, int code, const char*, const char* text, const void* call) {
    OnDone(room, code, text, call);
  }
  static void OnCount(int64_t room, int code, uint64_t, const char* text, const void* call) {
    OnDone(room, code, text, call);
  }

  static const Operation kRequests[];
  static inline CApplication* self_ = nullptr;

  Stage& stage_;
  Dice& dice_ = stage_.dice;
  std::string login_;
  std::string config_;
  std::array<Room, kRoomCount + 1> rooms_;
  Events exit_calls_;
};

constexpr char kPage[] =
    R"({"start": 0, "end": 0, "offset": 0, "type": 0, "limit": 5, "tag": "red", "tags": "red"})";

// clang-format off
const CApplication::Operation CApplication::kRequests[] = {
  {"get_info", [](auto room, auto call) { kiv_chatroom_get_info_async(room, "", OnResult, call); }},
  {"update_room_info", [](auto room, auto call) {
     kiv_chatroom_update_room_info_async(room, R"({"name": "n"})", true, "", "", OnDone, call); }},
  {"history", [](auto room, auto call) {
     kiv_chatroom_get_msg_history_online_async(room, kPage, "", OnResult, call); }},
  {"history_by_tags", [](auto room, auto call) {
     kiv_chatroom_get_msg_history_by_tags_online_async(room, kPage, "", OnResult, call); }},
  {"members", [](auto room, auto call) {
     kiv_chatroom_get_members_online_async(room, kPage, "", OnResult, call); }},
  {"unreadable query", [](auto room, auto call) {
     kiv_chatroom_get_members_online_async(room, "{", "", OnResult, call); }},
  {"members_by_tag", [](auto room, auto call) {
     kiv_chatroom_get_members_by_tag_online_async(room, kPage, "", OnResult, call); }},
  {"members_by_ids", [](auto room, auto call) {
     kiv_chatroom_get_members_by_ids_online_async(room, R"(["carol"])", "", OnResult, call); }},
  {"count_by_tag", [](auto room, auto call) {
     kiv_chatroom_query_members_count_by_tag_async(room, "red", "", OnCount, call); }},
  {"set_member_attribute", [](auto room, auto call) {
     kiv_chatroom_set_member_attribute_async(
         room, R"({"account_id": "bob", "attribute": 1, "opt": true})", "", OnResult, call); }},
  {"kick_member", [](auto room, auto call) {
     kiv_chatroom_kick_member_async(room, "bob", "", "", OnDone, call); }},
  {"temp_mute", [](auto room, auto call) {
     kiv_chatroom_temp_mute_member_async(room, "bob", 9, true, "", "", OnResult, call); }},
  {"temp_mute_by_tag", [](auto room, auto call) {
     kiv_chatroom_temp_mute_member_by_tag_async(room, "x", 9, true, "", "", "", OnResult, call); }},
  {"update_my_role", [](auto room, auto call) {
     kiv_chatroom_update_my_role_async(room, R"({"nick": "c"})", true, "", "", OnDone, call); }},
  {"update_location", [](auto room, auto call) {
     kiv_chatroom_update_location_async(room, {1, 2, 3, 4}, OnDone, "", call); }},
  {"update_tags", [](auto room, auto call) {
     kiv_chatroom_update_tags_async(room, {R"(["red"])", "", true, ""}, OnDone, "", call); }},
  {"queue_offer", [](auto room, auto call) {
     kiv_chatroom_queue_offer_async(room, "k", "v", "", OnDone, call); }},
  {"queue_poll", [](auto room, auto call) {
     kiv_chatroom_queue_poll_async(room, "", "", OnResult, call); }},
  {"queue_list", [](auto room, auto call) {
     kiv_chatroom_queue_list_async(room, "", OnResult, call); }},
  {"queue_header", [](auto room, auto call) {
     kiv_chatroom_queue_header_async(room, "", OnResult, call); }},
  {"queue_drop", [](auto room, auto call) {
     kiv_chatroom_queue_drop_async(room, "", OnDone, call); }},
  {"queue_batch", [](auto room, auto call) {
     kiv_chatroom_batch_upate_async(
         room, R"([{"key": "k", "value": "w"}])", true, "", "", OnResult, call); }},
};
// clang-format on

CApplication::CApplication(Stage& stage) : stage_(stage) {
  self_ = this;
  // Some refusals cost the room an address.
  std::string addresses = '"' + stage.service.address() + '"';
  for (int doubling = 0; doubling < 6; ++doubling) addresses += "," + addresses;
  login_ = R"({"app_key": "key", "accid": "carol", "token": "t", "auth_type": 1, "log_level": 6,)"
           R"("enable_location": true, "app_data_path": ")" +
           stage.data.path() + R"(", "address": [)" + addresses + "]}";
  config_ = R"({"private_config": {"nego_key_enca_key_version": 1, "nego_key_enca_key_parta": ")" +
            ServerKey::Default().part_a() + R"(", "nego_key_enca_key_partb": ")" +
            ServerKey::Default().part_b() + "\"}}";
  RegisterCallbacks();
  kiv_chatroom_init(nullptr);
}

CApplication::~CApplication() {
  kiv_chatroom_cleanup(nullptr);
  int exits = 0;
  for (const Room& room : rooms_) exits += room.exits.count();
  EXPECT_LE(exits, exit_calls_.count() + stage_.service.kick_count());
}

void CApplication::RegisterCallbacks() {
  kiv_chatroom_reg_enter_cb(
      nullptr,
      [](int64_t room, int step, int code, const char*, const char*, const void*) {
        if (step == KIV_CHATROOM_STEP_LOGIN || code != KIV_CHATROOM_OK) {
          self_->rooms_.at(room).login_ends.Add();
        }
        self_->React(room);
      },
      nullptr);
  kiv_chatroom_reg_exit_cb(
      nullptr,
      [](int64_t room, int, int, const char*, const void*) {
        self_->rooms_.at(room).exits.Add();
        self_->React(room);
      },
      nullptr);
  kiv_chatroom_reg_link_condition_cb(
      nullptr,
      [](int64_t room, int condition, const char*, const void*) {
        if (condition != KIV_CHATROOM_LINK_CONNECTED && !self_->stage_.settled) {
          self_->rooms_.at(room).link_losses.Add();
        }
        self_->React(room);
      },
      nullptr);
  kiv_chatroom_reg_send_msg_ack_cb(
      nullptr,
      [](int64_t room, int code, const char* message, const char*, const void*) {
        self_->OnAck(code, message);
        self_->React(room);
      },
      nullptr);
  for (const auto reg :
       {kiv_chatroom_reg_receive_msg_cb, kiv_chatroom_reg_receive_msgs_cb,
        kiv_chatroom_reg_receive_notification_cb, kiv_chatroom_reg_tags_changed_cb}) {
    reg(
        nullptr, [](int64_t room, const char*, const char*, const void*) { self_->React(room); },
        nullptr);
  }
  kiv_chatroom_reg_custom_token_cb(
      nullptr,
      [](char* buffer, int, const char*, const void*) {
        std::strcpy(buffer, "fresh");
        self_->React(kRoomCount);
      },
      nullptr);
}

void CApplication::React(int64_t room) {
  if (!stage_.TakesCalls() || !dice_.OneIn(5)) return;
  dice_.OneIn(2) ? ActIn(room) : Act();
}

void CApplication::ActIn(int64_t room) {
  const bool in = kiv_chatroom_get_login_state(room) == KIV_CHATROOM_STATE_LOGGED_IN;
  if (dice_.OneIn(in ? 30 : 3)) return Enter(room);
  if (ClimateOf(room) == Climate::kWild && dice_.OneIn(20)) return Exit(room);
  if (dice_.OneIn(10)) return CallWithoutAnswer(room);
  dice_.OneIn(3) ? Send(room) : MakeRequest(room);
}

// Leaving the room excuses every call that is on its way.
Call& CApplication::Open(const std::string& name, int64_t room, std::function<bool()> excused,
                         bool may_answer_again) {
  return stage_.ledger.Open(
      name + " in C room " + std::to_string(room),
      [left = rooms_[room].exits.Watch(), excused] { return left() || (excused && excused()); },
      may_answer_again);
}

void CApplication::Enter(int64_t room) {
  Call& call = Open("enter", room, rooms_[room].login_ends.Watch());
  const bool started =
      dice_.OneIn(2) ? kiv_chatroom_independent_enter2(room, login_.c_str(), config_.c_str())
                     : kiv_chatroom_enter_with_anoymity2(
                           room, login_.c_str(), R"({"enable_location": true})", config_.c_str());
  if (!started) call.Answer(false);
}

void CApplication::Exit(int64_t room) {
  exit_calls_.Add();
  Open("exit", room, nullptr);
  kiv_chatroom_exit(room);
}

void CApplication::Send(int64_t room) {
  const auto id = std::make_shared<std::string>();
  // The server may still acknowledge a message after its 408, or acknowledge a resent copy too.
  const Call& call = Open(
      "send", room,
      [this, id, lost = rooms_[room].link_losses.Watch()] {
        return lost() || stage_.service.HasDamagedAckOf(*id);
      },
      /*may_answer_again=*/true);
  *id = MessageId(call.number);
  const std::string message = R"({"body": "hello", "client_msg_id": ")" + *id + "\"}";
  kiv_chatroom_send_msg(room, message.c_str());
}

void CApplication::OnAck(int code, const std::string& message) {
  const size_t start = message.find("\"m-");
  if (start == message.npos) return;
  const size_t number = std::strtoul(&message[start + 3], nullptr, 10);
  Call* call = stage_.ledger.Find(number);
  if (call && message.find('"' + MessageId(number) + '"') == start) {
    call->Answer(code == KIV_CHATROOM_OK);
  }
}

void CApplication::MakeRequest(int64_t room) {
  const Operation& request = dice_.Pick(kRequests);
  request.make(room, &Open(request.name, room, nullptr));
}

void CApplication::CallWithoutAnswer(int64_t room) {
  switch (dice_.Below(5)) {
    case 0:
      return kiv_chatroom_set_msgs_batch_report(dice_.OneIn(3));
    case 1:
      return kiv_chatroom_set_proxy(KIV_CHATROOM_PROXY_NONE, "", 0, "", "");
    case 2:
      return std::free(kiv_chatroom_query_robot_by_accid_block(room, "robot"));
    case 3:
      return kiv_sdk_docallback_async([this, room] { React(room); });
    default:
      RegisterCallbacks();
  }
}

void CApplication::MakeLastRequests() {
  for (int64_t room = 1; room <= kRoomCount; ++room) {
    Call& call = stage_.ledger.Open(kLastRequest, rooms_[room].exits.Watch());
    kiv_chatroom_queue_drop_async(room, nullptr, OnDone, &call);
  }
}

}  // namespace

std::unique_ptr<Application> MakeCApplication(Stage& stage) {
  return std::make_unique<CApplication>(stage);
}

}  // namespace kiv_test
