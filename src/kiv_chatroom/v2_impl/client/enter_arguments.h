#pragma once

#include <cstdint>

#include "kiv/v2/enter.h"
#include "kiv/v2/error.h"

namespace v2 {

// Checks the arguments of enter() and answers the first fault. On the way it supplies what an
// anonymous member lacks, and raises a time-out that would not allow for one connect.
kstd::optional<V2KIVError> completeEnterArguments(uint32_t instanceId, const kstd::string& roomId,
                                                  uint64_t linkTimeout,
                                                  V2KIVChatroomEnterParams& params);

}  // namespace v2
