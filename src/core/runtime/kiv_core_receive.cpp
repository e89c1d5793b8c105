// The way of a received packet: decoded on the link's thread, dispatched on the core thread.
#include <zlib.h>

#include <algorithm>
#include <optional>
#include <utility>

#include "core/runtime/detect_info.h"
#include "core/runtime/kiv_core_impl.h"
#include "core/runtime/kiv_task.h"
#include "extension/log/log.h"
#include "extension/thread/thread_manager.h"

namespace base::core {
namespace {

constexpr uint8_t kMiscService = 6;
constexpr uint8_t kDetectRequest = 31;
constexpr uint8_t kDetectAnswer = 32;
constexpr uint8_t kHighestKnownId = 127;

// Nothing when the body is damaged or too long.
std::optional<std::string> Inflate(const kbase::Unpack& body) {
  // Deflate cannot do better than this, so a short body cannot claim much memory by lying.
  constexpr size_t kMaxDeflateRatio = 1032;

  const size_t announced = body.pop_uint32();
  if (announced > kMaxPacketLength) return std::nullopt;
  std::string inflated(std::min(announced, body.size() * kMaxDeflateRatio), '\0');
  uLongf size = inflated.size();
  if (uncompress(reinterpret_cast<Bytef*>(inflated.data()), &size,
                 reinterpret_cast<const Bytef*>(body.data()), body.size()) != Z_OK) {
    return std::nullopt;
  }
  inflated.resize(size);
  return inflated;
}

}  // namespace

class KivCore_Impl::PacketDispatchTask final : public KivTask {
 public:
  PacketDispatchTask(std::weak_ptr<KivCore_Impl> core, LinkFrame frame, std::string body)
      : core_(std::move(core)), frame_(std::move(frame)), body_(std::move(body)) {}

 private:
  void Run() override {
    const auto core = core_.lock();
    if (!core) {
      KLOG_ERR("core is nil");
      return;
    }
    const auto owner = core->owner_functions();
    CallHook(owner->before_dispatch);
    RunGuarded([&] { core->Dispatch(frame_, kbase::Unpack(body_)); });
    CallHook(owner->after_dispatch);
  }

  void CallHook(const DispatchHook& hook) const {
    if (hook) RunGuarded([&] { hook(frame_, kbase::Unpack(body_)); });
  }

  std::weak_ptr<KivCore_Impl> core_;
  LinkFrame frame_;
  std::string body_;
};

void KivCore_Impl::OnReceivePacket(const kbase::Unpack& packet) {
  if (!takes_tasks_) return;
  LinkFrame frame;
  frame.unmarshal(packet);

  std::optional<std::string> inflated;
  if (frame.tag & LinkFrame::kCompressed) {
    inflated = Inflate(packet);
    if (!inflated) {
      OnParseError();
      return;
    }
    frame.tag &= static_cast<uint8_t>(~LinkFrame::kCompressed);
  }
  const kbase::Unpack body = inflated ? kbase::Unpack(*inflated) : packet;

  KLOG_APP("Receive Packet : SID {0} CID {1} SER {2} RES {3}", frame.service_id, frame.command_id,
           frame.serial, frame.result_code);
  packet_watcher_.CheckPacket(frame);
  const bool names_a_wait = frequency_controller_.CheckReceivedPacket(frame, body);
  if (!names_a_wait && frame.service_id == kMiscService && frame.command_id == kDetectRequest) {
    AnswerDetectRequest(body);
    return;
  }

  std::string bytes = inflated && !names_a_wait ? *std::move(inflated) : std::string(body.bytes());
  runner_->PostTask(PacketDispatchTask(weak_from_this(), std::move(frame), std::move(bytes)));
}

void KivCore_Impl::AnswerDetectRequest(const kbase::Unpack& body) {
  KIVDetectInfo info;
  info.unmarshal(body);
  info.t3 = info.t4 = static_cast<uint64_t>(kbase::GetCurrentTimeMs());
  KLOG_APP(
      "Core send KIVDetectInfo: type:{0}, params{1}, result:{2}, t1:{3}, t2:{4}, t3:{5}, t4:{6}, "
      "t5:{7}, t6:{8}",
      info.type, info.params, info.result, info.t1, info.t2, info.t3, info.t4, info.t5, info.t6);
  LinkFrame answer(kMiscService, kDetectAnswer);
  SendPacket(answer, info);
}

void KivCore_Impl::Dispatch(const LinkFrame& frame, const kbase::Unpack& body) {
  RemoveResendableRequest(frame.serial);
  if (MatchWaitingRequest(frame, body)) return;
  if (const auto service = GetService(frame.service_id)) {
    service->OnPacket(frame, body);
    return;
  }

  KLOG_ERR("service is nil, service id is {0}", frame.service_id);
  // No server sends such a header: the stream has lost its framing or its key.
  if (frame.service_id > kHighestKnownId || frame.command_id > kHighestKnownId ||
      frame.serial > GetPacketSerial()) {
    VandalizeLink();
  }
}

}  // namespace base::core
