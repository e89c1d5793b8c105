// What the service pushes to a V2 instance, through the instance's own core as the link hands it
// over: the routers, the relays, the push handlers, the converters, the attachment and notification
// readers, and the listeners' side. An instance is made once; each input is a list of packets.
//
// Each packet is a selector byte, then a body of the length that the next byte gives. The selector
// picks a push that the routers know, a relay of one, or (above the table) names its own service
// and command in the two bytes that follow. A selector with the top bit set instead hands its body
// straight to the attachment reader, with the message type and sub-type from the next two bytes.
// With bit 0x40 the packet is a reply (its result code in the next two bytes, 0 for success) that
// the reply router hands to the reader of one kind of response, picked by the low bits.
#include <cstdint>
#include <cstdio>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "core/link/link_socket_interface.h"
#include "core/runtime/core_registry.h"
#include "core_basics/property.h"
#include "kiv/v2/chatroom.h"
#include "kiv_chatroom/v2_impl/attachments/attachment_parser.h"
#include "kiv_chatroom/v2_impl/context/context.h"
#include "kiv_chatroom/v2_impl/protocol/protocol_ids.h"
#include "kiv_chatroom/v2_impl/protocol/queue_records.h"
#include "kiv_chatroom/v2_impl/protocol/record_tags.h"
#include "kiv_chatroom/v2_impl/protocol/router.h"
#include "tests/fuzz/support/fuzz_support.h"

namespace {

struct Route {
  uint8_t service;
  uint8_t command;
};

constexpr Route kRoutes[] = {
    {v2::service_id::kClassicChatroom, v2::classic_command::kMessage},
    {v2::service_id::kClassicChatroom, v2::classic_command::kKicked},
    {v2::service_id::kClassicChatroom, v2::classic_command::kCdnInfo},
    {v2::service_id::kClassicChatroom, v2::classic_command::kTagsUpdated},
    {v2::service_id::kNotify, v2::notify_command::kRelays[0]},
    {v2::service_id::kNotify, v2::notify_command::kRelays[3]},
};
constexpr uint8_t kOwnRoute = std::size(kRoutes);
constexpr uint8_t kAttachmentOnly = 0x80;
constexpr uint8_t kReply = 0x40;

using ReplyReader = void (*)(const kbase::Unpack& body, v2::V2KIVChatroomContext& context);

template <typename Response>
void Read(const kbase::Unpack& body, v2::V2KIVChatroomContext& context) {
  (void)v2::unpackResponse<Response>(body, context);
}

constexpr ReplyReader kReplyReaders[] = {
    Read<v2::NumberResponse>,
    Read<v2::MemberResponse>,
    Read<v2::MemberListResponse>,
    Read<v2::MemberPageResponse>,
    Read<v2::MessageListResponse>,
    Read<v2::ChatroomEnterResponse>,
    Read<v2::ChatroomSendMessageResponse>,
    Read<v2::GetClientAntispamInfoResponse>,
    Read<v2::ShortURL2OriginalResponse>,
    Read<v2::QueueElementResponse>,
    Read<v2::ChatroomQueueListResponse>,
    Read<v2::ChatroomQueueBatchUpdateResponse>,
};

kstd::shared_ptr<v2::V2KIVChatroomClient> client;
std::shared_ptr<base::core::IKivCore> core;
// A context of the instance's own core, for the reply router and the readers.
std::shared_ptr<v2::V2KIVChatroomContext> context;

void MakeInstance() {
  v2::V2KIVInitOption option;
  option.appkey = "fuzz";
  option.appDataPath = "v2";  // Under the private data folder.
  option.basicOption.sdkLogLevel = 6;
  if (const auto error = v2::chatroomSdk().init(option)) {
    fprintf(stderr, "init: %s\n", error->desc.c_str());
    abort();
  }
  client = v2::chatroomSdk().newInstance();
  if (!client) abort();

  v2::V2KIVChatroomClientListener client_listener;
  client_listener.onChatroomKicked = [](const v2::V2KIVChatroomKickedInfo&) {};
  client->addChatroomClientListener(client_listener);
  v2::V2KIVChatroomListener listener;
  // Reads what an application would read of each message.
  listener.onReceiveMessages = [](const kstd::vector<v2::V2KIVChatroomMessage>& messages) {
    for (const auto& message : messages) {
      if (message.attachment) (void)message.attachment->raw.size();
    }
  };
  listener.onChatroomTagsUpdated = [](const kstd::vector<kstd::string>&) {};
  client->getChatroomService()->addChatroomListener(listener);

  core = base::core::GetKivCore(base::core::CoreLine::kInstance, client->getInstanceId());
  if (!core) abort();
  context = std::make_shared<v2::V2KIVChatroomContext>(client->getInstanceId(), core, option);
}

// As the core answers a waiting request: on its thread, through the reply router.
void Reply(ReplyReader reader, uint8_t command, uint32_t code, std::string body) {
  core->PostTask([reader, command, code, body = std::move(body)] {
    base::core::CoreCallback waiting;
    waiting.request_data = v2::V2KIVFailureCallback([](const v2::V2KIVError&) {});
    waiting.result_sink = [reader](base::core::IAsynCallbackParam* package) {
      reader(static_cast<v2::ProtocolPackage*>(package)->body, *context);
    };
    base::core::LinkFrame frame(v2::service_id::kChatroom, command);
    frame.result_code = code;
    v2::V2KIVChatroomProtocolRouter::waitablePacketRouter(*context, frame, kbase::Unpack(body),
                                                          waiting);
  });
}

// Returns when the instance's core thread has done what was posted before.
void Settle() {
  // The task owns the promise, so a task that a stopping thread drops breaks it and ends the wait.
  auto done = std::make_shared<std::promise<void>>();
  std::future<void> finished = done->get_future();
  if (core->PostTask([done = std::move(done)] { done->set_value(); })) finished.wait();
}

std::string Message(int type, const std::string& attachment) {
  return kiv_fuzz::Tags({{v2::message_tag::kClientId, "c1"},
                         {v2::message_tag::kType, std::to_string(type)},
                         {v2::message_tag::kAttachment, attachment},
                         {v2::message_tag::kCreateTime, "1700000000000"},
                         {v2::message_tag::kSenderId, "bob"},
                         {v2::message_tag::kRoomId, "42"}});
}

std::string Entry(uint8_t selector, const std::string& body) {
  return std::string{static_cast<char>(selector), static_cast<char>(body.size())} + body;
}

std::string Reply(uint8_t reader, const std::string& body, uint16_t code = 0) {
  return std::string{static_cast<char>(kReply | reader), static_cast<char>(code & 0xFF),
                     static_cast<char>(code >> 8), static_cast<char>(body.size())} +
         body;
}

std::vector<std::string> Seeds() {
  const std::string notification =
      R"({"id": 301, "data": {"operator": "a", "target": ["b"], "ext": "x", "member": {}}})";
  const std::string queue = R"({"id": 317, "data": {"queueChange": "{\"_e\": \"OFFER\"}"}})";
  const std::string image = R"({"name": "n", "md5": "m", "url": "u", "size": 3, "w": 2, "h": 1})";
  const std::string member = kiv_fuzz::Tags({{1, "42"}, {2, "bob"}, {3, "1"}, {5, "Bob"}});
  const std::string room = kiv_fuzz::Tags({{1, "42"}, {3, "name"}, {4, "note"}});
  const std::string relay = std::string(8, '\0') + kiv_fuzz::Packet(13, 7, 0, Message(0, ""));
  return {
      Entry(0, Message(0, "")) + Entry(0, Message(5, notification)),
      Entry(0, Message(5, queue)) + Entry(0, Message(1, image)),
      Entry(1, std::string("\x05\x00\x00\x00\x02hi", 7)),
      Entry(2, kiv_fuzz::Tags({{1, "1"}, {2, R"(["http://a/#time"])"}, {4, "5"}})),
      Entry(3, kiv_fuzz::Tags({{1, R"(["t1", "t2"])"}})),
      Entry(4, relay),
      Entry(kAttachmentOnly, std::string("\x05\x00", 2) + notification),
      Entry(kAttachmentOnly, std::string("\x64\x00", 2) + R"({"a": 1})"),
      Reply(4, std::string("\x02", 1) + Message(0, "") + Message(5, notification)),
      Reply(2, std::string("\x01", 1) + member),
      Reply(3, std::string("\x01\x00\x00\x00\x00\x00\x00\x00\x00\x01", 10) + member),
      Reply(5, room + member + kiv_fuzz::Tags({{1, "1"}})),
      Reply(10, std::string("\x01", 1) + kiv_fuzz::Tags({{1, "k"}, {2, "v"}})),
      Reply(0, {}, 404),
  };
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  kiv_fuzz::PrepareProcess();
  kiv_fuzz::OfferSeeds(Seeds());
  MakeInstance();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto link = std::dynamic_pointer_cast<base::core::ILinkSocketCallback>(core);
  FuzzedDataProvider input(data, size);
  while (input.remaining_bytes() > 0) {
    const uint8_t selector = input.ConsumeIntegral<uint8_t>();
    if (selector & kAttachmentOnly) {
      const auto type = input.ConsumeIntegral<uint8_t>();
      const auto sub_type = input.ConsumeIntegral<uint8_t>();
      const std::string raw = input.ConsumeRandomLengthString(4096);
      try {
        (void)v2::parseMessageAttachment(type, sub_type, raw.c_str(), "42", {});
      } catch (const std::exception&) {
        // The caller turns such a message into a plain one.
      }
      continue;
    }
    if (selector & kReply) {
      const auto code = input.ConsumeIntegral<uint16_t>();
      const std::string body = input.ConsumeBytesAsString(input.ConsumeIntegral<uint8_t>());
      Reply(kReplyReaders[(selector & 0x3F) % std::size(kReplyReaders)], selector,
            code ? code : 200, body);
      continue;
    }
    Route route = kRoutes[std::min<size_t>(selector, kOwnRoute) % std::size(kRoutes)];
    if (selector >= kOwnRoute) {
      route.service = input.ConsumeIntegral<uint8_t>();
      route.command = input.ConsumeIntegral<uint8_t>();
    }
    const std::string body = input.ConsumeBytesAsString(input.ConsumeIntegral<uint8_t>());
    // As the link hands it over: a packet that the core cannot read is lost, and the core hears of
    // it.
    try {
      link->OnReceivePacket(kbase::Unpack(kiv_fuzz::Packet(route.service, route.command, 0, body)));
    } catch (const std::exception&) {
      link->OnParseError();
    }
  }
  Settle();
  return 0;
}
