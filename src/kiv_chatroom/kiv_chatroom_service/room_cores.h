// Gives every entered room a core of its own, and finds it again. Any thread.
//
// A room is left in two steps, because a core cannot stop the thread that it is running on:
// RetireCore frees the room id at once, and ReleaseCore then stops the core from another thread.
#pragma once

#include <cstdint>
#include <memory>

#include "core/runtime/kiv_core.h"

namespace kiv_chatroom::service {

using base::core::CoreId;
using base::core::IKivCore;

inline constexpr CoreId kNoCoreID = 65535;
inline constexpr int64_t kNoRoomID = -1;

// Makes and starts the room's core. Null when all core ids are taken.
std::shared_ptr<IKivCore> CreateCore(int64_t room_id);

// Null, kNoCoreID and kNoRoomID when the room is not entered.
std::shared_ptr<IKivCore> GetCore(int64_t room_id);
CoreId GetCoreID(int64_t room_id);
int64_t GetRoomIDByCoreID(CoreId core_id);

bool IsValidCoreID(CoreId core_id);

// False once the room has been left, also when it has since been entered again with another core.
bool IsRoomCore(int64_t room_id, const IKivCore& core);

// A link's report that its address is failing. Every third report, whichever rooms they come from,
// and every forced one drops the reporting room's current address.
void OnSwitchLinkAddress(const std::shared_ptr<IKivCore>& core, bool force);

// Takes the core from its room. Does nothing unless it is the room's core.
void RetireCore(int64_t room_id, const IKivCore& core);

// Stop and unregister the room's retired cores, or every core. They join the cores' threads, so
// none of those may call them.
void ReleaseCore(int64_t room_id);
void ReleaseAllCores();

// Asked before the rooms' own check of every packet that their cores send, with the same meaning:
// 200 admits it, any other code refuses it with that code. Null asks nothing. For tests that need
// a refusal that no server can bring about.
using PacketFilter = int (*)(const base::core::LinkFrame& frame);
void SetPacketFilterForTesting(PacketFilter filter);

// The room's service of this class, or null.
template <typename Service>
std::shared_ptr<Service> GetService(const std::shared_ptr<IKivCore>& core) {
  return core ? std::dynamic_pointer_cast<Service>(core->GetService(Service::kServiceId)) : nullptr;
}

}  // namespace kiv_chatroom::service
