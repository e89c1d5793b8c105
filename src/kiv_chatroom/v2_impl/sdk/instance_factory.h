#pragma once

#include <cstdint>

#include "kiv/kstd/shared_ptr.h"
#include "kiv/v2/init_option.h"

namespace v2 {

class V2KIVChatroomClientImpl;

// Makes an instance's core, threads, context and client, and wires them together. The caller keeps
// the client until it has called its destroy(). Empty, with nothing left behind, on failure.
kstd::shared_ptr<V2KIVChatroomClientImpl> createInstance(uint32_t instanceId,
                                                         const V2KIVInitOption& option);

}  // namespace v2
