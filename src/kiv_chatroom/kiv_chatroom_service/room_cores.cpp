#include "kiv_chatroom/kiv_chatroom_service/room_cores.h"

#include <atomic>
#include <map>
#include <mutex>
#include <utility>

#include "core/runtime/core_registry.h"
#include "core_basics/link_frame.h"
#include "extension/log/log.h"
#include "kiv_chatroom/kiv_chatroom_service/chatroom/chatroom_service_interface.h"
#include "kiv_chatroom/kiv_chatroom_service/protocol.h"

namespace kiv_chatroom::service {
namespace {

using base::core::CoreLine;
using base::core::IAsynCallbackParam;
using RetiredCores = std::multimap<int64_t, CoreId>;

struct RoomMap {
  std::recursive_mutex mutex;
  std::map<int64_t, CoreId> entered;
  RetiredCores retired;
};

RoomMap& Rooms() {
  static auto* const rooms = new RoomMap;
  return *rooms;
}

std::atomic<PacketFilter> g_test_filter = nullptr;

int FilterPacketBeforeLogin(const std::shared_ptr<IKivCore>& core,
                            const base::core::LinkFrame& frame) {
  if (const PacketFilter filter = g_test_filter) {
    if (const int code = filter(frame); code != code::kSuccess) return code;
  }
  if (core->IsLoggedIn() || frame.service_id == service_id::kChatRoom) return code::kSuccess;
  KLOG_WAR("Warning: Packet Ignored SID {0} CID {1} Before Being Logined", frame.service_id,
           frame.command_id);
  return code::kNotLoggedIn;
}

void OnCoreConnectLinkResult(IAsynCallbackParam* param) {
  const auto& result = dynamic_cast<base::core::ConnectLinkCoreCallbackParam&>(*param);
  if (const auto room = GetService<IChatRoomService>(result.core.lock())) {
    room->OnConnectLink(result.connected);
  }
}

void OnCoreHeartPingTimeout(IAsynCallbackParam* param) {
  const auto& ping = dynamic_cast<base::core::SendPingTimeOutCoreCallbackParam&>(*param);
  if (const auto room = GetService<IChatRoomService>(ping.core.lock())) {
    room->OnHeartPingTimeout({ping.link_address, ping.port, room->room_id(), ping.max_timeout_count,
                              ping.current_timeout_count});
  }
}

// The cores are no longer in the room map, so nobody else cleans them.
void CleanCores(const RetiredCores& cores) {
  for (const auto& [room_id, core_id] : cores) {
    if (const auto core = base::core::GetKivCore(CoreLine::kRoom, core_id)) {
      core->Clean();
      base::core::RemoveKivCore(CoreLine::kRoom, core_id);
    }
  }
}

}  // namespace

std::shared_ptr<IKivCore> CreateCore(int64_t room_id) {
  // Held to the end, so that two rooms never get one id and nobody finds a core that is not
  // running.
  std::lock_guard lock(Rooms().mutex);
  const CoreId core_id = base::core::AllocateCoreID();
  if (!IsValidCoreID(core_id)) return nullptr;
  auto core = base::core::CreateKivCore(
      CoreLine::kRoom, core_id, "kiv core thread",
      {.switch_link_address = OnSwitchLinkAddress, .packet_filter = FilterPacketBeforeLogin});
  if (!core) return nullptr;
  core->SetConnectLinkCallback(OnCoreConnectLinkResult);
  core->SetPingTimeoutCallback(OnCoreHeartPingTimeout);
  Rooms().entered[room_id] = core_id;
  base::core::RegisterKivCore(CoreLine::kRoom, core_id, core);
  core->Init(/*start=*/true, {.enable_statistics = true});
  return core;
}

std::shared_ptr<IKivCore> GetCore(int64_t room_id) {
  // One lock over both look-ups: in between, the id could pass to another room.
  std::lock_guard lock(Rooms().mutex);
  return base::core::GetKivCore(CoreLine::kRoom, GetCoreID(room_id));
}

CoreId GetCoreID(int64_t room_id) {
  std::lock_guard lock(Rooms().mutex);
  const auto room = Rooms().entered.find(room_id);
  return room == Rooms().entered.end() ? kNoCoreID : room->second;
}

int64_t GetRoomIDByCoreID(CoreId core_id) {
  std::lock_guard lock(Rooms().mutex);
  for (const auto& [room_id, id] : Rooms().entered) {
    if (id == core_id) return room_id;
  }
  return kNoRoomID;
}

bool IsValidCoreID(CoreId core_id) { return core_id >= 1 && core_id <= base::core::kMaxRoomCores; }

bool IsRoomCore(int64_t room_id, const IKivCore& core) { return GetCore(room_id).get() == &core; }

void OnSwitchLinkAddress(const std::shared_ptr<IKivCore>& core, bool force) {
  constexpr int kReportsPerSwitch = 3;
  static std::atomic<int> reports = 0;
  const auto room = GetService<IChatRoomService>(core);
  if (!room) return;
  if (++reports % kReportsPerSwitch == 0 || force) {
    room->NextLinkServer();
    reports = 0;
  }
}

void RetireCore(int64_t room_id, const IKivCore& core) {
  std::lock_guard lock(Rooms().mutex);
  if (IsRoomCore(room_id, core)) Rooms().retired.insert(Rooms().entered.extract(room_id));
}

void ReleaseCore(int64_t room_id) {
  RetiredCores cores;
  {
    std::lock_guard lock(Rooms().mutex);
    while (auto core = Rooms().retired.extract(room_id)) cores.insert(std::move(core));
  }
  CleanCores(cores);
}

void SetPacketFilterForTesting(PacketFilter filter) { g_test_filter = filter; }

void ReleaseAllCores() {
  RetiredCores cores;
  {
    std::lock_guard lock(Rooms().mutex);
    cores.merge(Rooms().retired);
    cores.merge(Rooms().entered);
  }
  CleanCores(cores);
}

}  // namespace kiv_chatroom::service
