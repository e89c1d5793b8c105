// The JSON that an application hands the C interface: each export that reads a text, called for a
// room that is logged in, and the readers behind the enter functions and the server configuration.
// The first byte picks the export; the rest is cut into its texts. Each request that goes out is
// refused at once, so that none waits for its time-out.
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "kiv_chatroom/kiv_chatroom_lib/chatroom/enter_arguments.h"
#include "kiv_chatroom/kiv_chatroom_lib/helper/platform_config.h"
#include "kiv_chatroom/kiv_chatroom_service/protocol.h"
#include "tests/fuzz/support/c_room.h"
#include "tests/fuzz/support/fuzz_support.h"

namespace {

namespace cb = kiv_fuzz::c_callbacks;
using kiv_fuzz::kRoomId;

// Owns the texts for the length of one call; the exports get pointers into these strings.
struct Texts {
  std::string a, b, c;
};

// The position in this table is the number that Seeds() uses, so a new entry belongs at the end:
// one put in the middle would pair the later seeds with the wrong export. Texts passed through
// c_str() end at their first NUL byte, while the readers in the last four entries get the whole
// string.
const std::function<void(const Texts&)> kExports[] = {
    [](const Texts& t) { kiv_chatroom_send_msg(kRoomId, t.a.c_str()); },
    [](const Texts& t) {
      kiv_chatroom_update_room_info_async(kRoomId, t.a.c_str(), true, t.b.c_str(), t.c.c_str(),
                                          cb::OnDone, nullptr);
    },
    [](const Texts& t) {
      kiv_chatroom_get_msg_history_online_async(kRoomId, t.a.c_str(), nullptr, cb::OnResult,
                                                nullptr);
    },
    [](const Texts& t) {
      kiv_chatroom_get_msg_history_by_tags_online_async(kRoomId, t.a.c_str(), nullptr, cb::OnResult,
                                                        nullptr);
    },
    [](const Texts& t) {
      kiv_chatroom_get_members_online_async(kRoomId, t.a.c_str(), nullptr, cb::OnResult, nullptr);
    },
    [](const Texts& t) {
      kiv_chatroom_get_members_by_tag_online_async(kRoomId, t.a.c_str(), nullptr, cb::OnResult,
                                                   nullptr);
    },
    [](const Texts& t) {
      kiv_chatroom_get_members_by_ids_online_async(kRoomId, t.a.c_str(), nullptr, cb::OnResult,
                                                   nullptr);
    },
    [](const Texts& t) {
      kiv_chatroom_query_members_count_by_tag_async(kRoomId, t.a.c_str(), nullptr, cb::OnCount,
                                                    nullptr);
    },
    [](const Texts& t) {
      kiv_chatroom_set_member_attribute_async(kRoomId, t.a.c_str(), nullptr, cb::OnResult, nullptr);
    },
    [](const Texts& t) {
      kiv_chatroom_kick_member_async(kRoomId, t.a.c_str(), t.b.c_str(), nullptr, cb::OnDone,
                                     nullptr);
    },
    [](const Texts& t) {
      kiv_chatroom_temp_mute_member_by_tag_async(kRoomId, t.a.c_str(), 60, true, t.b.c_str(),
                                                 t.c.c_str(), nullptr, cb::OnResult, nullptr);
    },
    [](const Texts& t) {
      kiv_chatroom_update_my_role_async(kRoomId, t.a.c_str(), true, t.b.c_str(), t.c.c_str(),
                                        cb::OnDone, nullptr);
    },
    [](const Texts& t) {
      // The struct only borrows its pointers from t, which outlives the call.
      const kiv_chatroom_tags tags{t.a.c_str(), t.b.c_str(), true, t.c.c_str()};
      kiv_chatroom_update_tags_async(kRoomId, tags, cb::OnDone, nullptr, nullptr);
    },
    [](const Texts& t) {
      kiv_chatroom_queue_offer_async(kRoomId, t.a.c_str(), t.b.c_str(), t.c.c_str(), cb::OnDone,
                                     nullptr);
    },
    [](const Texts& t) {
      kiv_chatroom_batch_upate_async(kRoomId, t.a.c_str(), true, t.b.c_str(), nullptr, cb::OnResult,
                                     nullptr);
    },
    [](const Texts& t) { free(kiv_chatroom_query_robot_by_accid_block(kRoomId, t.a.c_str())); },
    // What the enter functions read before they make a room.
    [](const Texts& t) { (void)kiv_chatroom::ReadAnonymousLogin(t.a, t.b); },
    [](const Texts& t) { (void)kiv_chatroom::ReadIndependentLogin(t.a); },
    [](const Texts& t) { (void)kiv_chatroom::ReadEnterData(t.a, t.b); },
    [](const Texts& t) { kiv_chatroom::PlatformConfig::ApplyServerConfig(t.a); },
};

// One room serves all inputs, so what an earlier input changed in it can still be there for a
// later one.
std::shared_ptr<base::core::IKivCore> core;

// Builds an input that LLVMFuzzerTestOneInput takes apart into exactly these texts. Seed(12,
// "[1]", "t") gives the byte 12, then "[1]\x", then "t\x". The first text ends at the first "\x",
// the second at the next, and nothing is left for the third.
std::string Seed(uint8_t index, const std::string& a, const std::string& b = {}) {
  // FuzzedDataProvider reads a random-length text up to a backslash that is not doubled.
  const auto escaped = [](const std::string& text) {
    std::string out;
    // Without the doubling, the escaped quotes in the tags of seed 3 would end the text at their
    // first backslash.
    for (const char c : text) out += c == '\\' ? std::string("\\\\") : std::string(1, c);
    return out;
  };
  return std::string(1, static_cast<char>(index)) + escaped(a) + "\\x" + escaped(b) + "\\x";
}

// Well-formed texts for a part of the table, with the keys spelled out, so that mutation starts
// from input that gets past the JSON parser. The first argument is the index in kExports.
std::vector<std::string> Seeds() {
  return {
      Seed(0, R"({"client_msg_id": "m", "msg_type": 0, "msg_body": "hi", "ext": "{}"})"),
      Seed(1, R"({"name": "n", "announcement": "a", "ext": "e"})", "ext"),
      Seed(2, R"({"start": 0, "limit": 10, "reverse": true, "msgtypes": [0, 1]})"),
      Seed(3, R"({"start": 0, "end": 5, "limit": 10, "tags": "[\"t\"]"})"),
      Seed(4, R"({"type": 1, "offset": 0, "limit": 10})"),
      Seed(6, R"(["a", "b"])"),
      Seed(8, R"({"account_id": "b", "attribute": 2, "opt": false, "notify_ext": "x"})"),
      Seed(11, R"({"nick": "n", "avatar": "a", "ext": "e"})", R"({"need_save": true})"),
      Seed(12, R"(["t1"])", "t1"),
      Seed(14, R"([{"key": "k", "value": "v"}])"),
      Seed(16, R"({"app_key": "k", "accid": "a", "address": ["127.0.0.1:5"], "random_id": 1})",
           R"({"nick": "n", "enable_location": true, "location_x": 1.5, "login_tags": ["t"]})"),
      Seed(17, R"({"app_key": "k", "accid": "a", "token": "t", "log_level": 3})"),
      Seed(19, R"({"lbs": "http://a", "link": "b", "module": "00", "version": 1})"),
  };
}

}  // namespace

// Runs once, before the first input. The room is entered here and not for each input, which keeps
// a single run short.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  kiv_fuzz::PrepareProcess();
  kiv_fuzz::OfferSeeds(Seeds());
  core = kiv_fuzz::EnterRoom();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Without a first byte there is nothing to pick an export with.
  if (size == 0) return 0;
  // Leaves out the first byte, which is used as the selector below.
  FuzzedDataProvider input(data + 1, size - 1);
  Texts texts;
  texts.a = input.ConsumeRandomLengthString();
  texts.b = input.ConsumeRandomLengthString();
  // The third text takes what is left as it stands, so a backslash has no special meaning in it.
  texts.c = input.ConsumeRemainingBytesAsString();

  // Taken before the call, so that the serials after it belong to requests that this input caused.
  const uint16_t first = core->GetPacketSerial();
  // The remainder keeps any byte within the table: with its 20 entries, 23 picks entry 3.
  kExports[data[0] % std::size(kExports)](texts);
  // Work that the export left to other tasks gets its turn first, so that the loop below also sees
  // the serials it used.
  kiv_fuzz::Settle(*core);
  // Serials wrap at 16 bits: from 65534 to 1 the loop answers 65535, 0 and 1. The cast is needed
  // because the sum is an int; at serial 65535 it would be 65536, which a 16-bit counter never
  // equals. The end is read anew in each round, so a request sent in response to a refusal is
  // refused too. If nothing was sent, start and end are equal and the body is skipped.
  for (uint16_t serial = first + 1; serial != static_cast<uint16_t>(core->GetPacketSerial() + 1);
       ++serial) {
    kiv_fuzz::Receive(
        core, kiv_fuzz::Packet(kiv_chatroom::service::service_id::kChatRoom, 0, serial, {}, 500));
  }
  // Lets the effects of the refusals play out before the next input uses the same room.
  kiv_fuzz::Settle(*core);
  return 0;
}
