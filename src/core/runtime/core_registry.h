// The process's cores, by line and id. The registry's reference is the owning one. Any thread.
#pragma once

#include <memory>
#include <string>

#include "core/runtime/kiv_core.h"

namespace base::core {

inline constexpr CoreId kMaxRoomCores = 120;

// A free id for a room's core, from 1 to kMaxRoomCores; 0 when all are taken. The id is reserved
// only by registering it, so callers hold a lock of their own until they have.
CoreId AllocateCoreID();

// Makes a core, neither registered nor started. Its thread will be named `thread_name` and numbered
// CoreThreadNumber(line, id).
std::shared_ptr<IKivCore> CreateKivCore(CoreLine line, CoreId id, const std::string& thread_name,
                                        CoreOwnerCallbacks callbacks);

// Null when there is none.
std::shared_ptr<IKivCore> GetKivCore(CoreLine line, CoreId id);

// Replaces a core that is already registered under the id.
void RegisterKivCore(CoreLine line, CoreId id, std::shared_ptr<IKivCore> core);

void RemoveKivCore(CoreLine line, CoreId id);

// Removes every core and starts the cursor from 1 again, as in a new process.
void ResetCoreRegistryForTesting();

}  // namespace base::core
