// What the service sends a C-line room: pushes to its four services, and replies to the requests
// of the C interface, read through the room's core as the link hands them over, on to the JSON
// that the application's callbacks get.
//
// An input is a list of packets. Each is a selector byte, a command byte, a result code (two
// bytes; 0 means success), a body length byte and the body. The selector's low bits pick the
// service; with bit 0x08 the packet is the reply to a request that the target makes first, the
// request picked by the selector's high bits.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "kiv_chatroom/kiv_chatroom_service/protocol.h"
#include "tests/fuzz/support/c_room.h"
#include "tests/fuzz/support/fuzz_support.h"

namespace {

namespace service_id = kiv_chatroom::service::service_id;
namespace room_command = kiv_chatroom::service::room_command;
namespace message_tag = kiv_chatroom::service::message_tag;
namespace cb = kiv_fuzz::c_callbacks;
using kiv_fuzz::kRoomId;

constexpr uint8_t kServices[] = {service_id::kChatRoom, service_id::kUser, service_id::kNotify,
                                 service_id::kMisc};
constexpr uint8_t kReply = 0x08;

// Requests whose replies the room reads, each with arguments that it accepts.
const std::function<void()> kRequests[] = {
    [] { kiv_chatroom_get_info_async(kRoomId, nullptr, cb::OnResult, nullptr); },
    [] { kiv_chatroom_send_msg(kRoomId, R"({"client_msg_id": "m1", "msg_type": 0})"); },
    [] {
      kiv_chatroom_get_msg_history_online_async(kRoomId, R"({"start": 0, "limit": 10})", nullptr,
                                                cb::OnResult, nullptr);
    },
    [] {
      kiv_chatroom_get_members_online_async(kRoomId, R"({"type": 0, "offset": 0, "limit": 10})",
                                            nullptr, cb::OnResult, nullptr);
    },
    [] {
      kiv_chatroom_get_members_by_ids_online_async(kRoomId, R"(["bob"])", nullptr, cb::OnResult,
                                                   nullptr);
    },
    [] {
      kiv_chatroom_query_members_count_by_tag_async(kRoomId, R"({"tag": "t"})", nullptr,
                                                    cb::OnCount, nullptr);
    },
    [] {
      kiv_chatroom_set_member_attribute_async(
          kRoomId, R"({"account_id": "bob", "attribute": 1, "opt": true})", nullptr, cb::OnResult,
          nullptr);
    },
    [] {
      kiv_chatroom_temp_mute_member_async(kRoomId, "bob", 60, true, "", nullptr, cb::OnResult,
                                          nullptr);
    },
    [] {
      kiv_chatroom_temp_mute_member_by_tag_async(kRoomId, "t", 60, true, "", "", nullptr,
                                                 cb::OnResult, nullptr);
    },
    [] { kiv_chatroom_queue_poll_async(kRoomId, "", nullptr, cb::OnResult, nullptr); },
    [] { kiv_chatroom_queue_list_async(kRoomId, nullptr, cb::OnResult, nullptr); },
    [] { kiv_chatroom_queue_header_async(kRoomId, nullptr, cb::OnResult, nullptr); },
    [] {
      kiv_chatroom_batch_upate_async(kRoomId, R"([{"key": "k", "value": "v"}])", false, "", nullptr,
                                     cb::OnResult, nullptr);
    },
    [] {
      kiv_chatroom_get_msg_history_by_tags_online_async(
          kRoomId, R"({"start": 0, "end": 1, "limit": 10, "tags": "[\"t\"]"})", nullptr,
          cb::OnResult, nullptr);
    },
    [] {
      kiv_chatroom_get_members_by_tag_online_async(
          kRoomId, R"({"tag": "t", "offset": 0, "limit": 10})", nullptr, cb::OnResult, nullptr);
    },
    [] { kiv_chatroom_queue_drop_async(kRoomId, nullptr, cb::OnDone, nullptr); },
};

std::shared_ptr<base::core::IKivCore> core;

// A kick or an exit leaves the room; the next input finds it entered again.
void EnsureEntered() {
  if (core && kiv_chatroom::service::IsRoomCore(kRoomId, *core)) return;
  kiv_chatroom::service::ReleaseCore(kRoomId);
  core = kiv_fuzz::EnterRoom();
}

std::string Entry(uint8_t selector, uint8_t command, const std::string& body, uint16_t code = 0) {
  std::string entry{static_cast<char>(selector), static_cast<char>(command),
                    static_cast<char>(code & 0xFF), static_cast<char>(code >> 8),
                    static_cast<char>(body.size())};
  return entry + body;
}

std::vector<std::string> Seeds() {
  const std::string message = kiv_fuzz::Tags({{message_tag::kClientId, "m2"},
                                              {message_tag::kType, "0"},
                                              {message_tag::kAttach, R"({"id": 301, "data": {}})"},
                                              {message_tag::kTime, "1700000000000"},
                                              {message_tag::kFrom, "bob"},
                                              {message_tag::kRoomId, "42"}});
  const std::string room = kiv_fuzz::Tags({{1, "42"}, {3, "name"}, {4, "note"}});
  const std::string member = std::string("\x01", 1) + kiv_fuzz::Tags({{1, "42"}, {2, "bob"}});
  return {
      Entry(0, room_command::kReceiveMsg, message),
      Entry(0, room_command::kCdnInfoChanged, kiv_fuzz::Tags({{1, "1"}, {2, R"(["u"])"}})),
      Entry(0, room_command::kKicked, std::string("\x05\x00\x00\x00\x02hi", 7)),
      Entry(kReply, room_command::kGetInfo, room),
      Entry(kReply | 0x10, room_command::kSendMsg, message),
      Entry(kReply | 0x30, room_command::kGetMembers, member),
      Entry(kReply | 0x50, room_command::kQueryMembersCountByTag, std::string(8, '\x03')),
      Entry(kReply | 0x70, room_command::kTempMute, {}, 404),
      Entry(kReply | 0xA0, room_command::kQueueList, member),
  };
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  kiv_fuzz::PrepareProcess();
  kiv_fuzz::OfferSeeds(Seeds());
  EnsureEntered();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  EnsureEntered();
  FuzzedDataProvider input(data, size);
  while (input.remaining_bytes() > 0) {
    const auto selector = input.ConsumeIntegral<uint8_t>();
    const auto command = input.ConsumeIntegral<uint8_t>();
    const auto code = input.ConsumeIntegral<uint16_t>();
    const std::string body = input.ConsumeBytesAsString(input.ConsumeIntegral<uint8_t>());
    uint16_t serial = 0;
    if (selector & kReply) {
      kRequests[(selector >> 4) % std::size(kRequests)]();
      kiv_fuzz::Settle(*core);
      serial = core->GetPacketSerial();
    }
    kiv_fuzz::Receive(core, kiv_fuzz::Packet(kServices[selector % std::size(kServices)], command,
                                             serial, body, code == 0 ? 200 : code));
  }
  kiv_fuzz::Settle(*core);
  return 0;
}
